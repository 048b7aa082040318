#include "MenuBarGroupList.h"

#include "Pierwick/ui/Caption.h"
#include "MenuBarDragPreview.h"
#include "MenuBarRow.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace pierwick {

namespace {

using Group = MenuBarVisibility::Group;

QString text(const std::string& s) { return QString::fromStdString(s); }

// The last entry of a section: drop here for the group's left end (or, sorted, to move an app here).
class EndZone : public MenuBarDropArea {
    Q_OBJECT

public:
    explicit EndZone(QWidget* parent = nullptr) : MenuBarDropArea(parent), symbol_(new QLabel), label_(new QLabel) {
        setObjectName(QStringLiteral("endZone"));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 6, 8, 6);
        line->addWidget(symbol_);
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        line->addWidget(label_, 1);
    }
    void set(const QString& text, bool hovered) {
        hovered_ = hovered;
        const QColor color = hovered ? palette().color(QPalette::Highlight) : Caption::secondary(palette());
        symbol_->setPixmap(SystemSymbol::pixmap(hovered ? QStringLiteral("arrow.down.to.line")
                                                        : QStringLiteral("plus.circle.dashed"),
                                                14, color, devicePixelRatioF()));
        label_->setText(text);
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, color);
        label_->setPalette(p);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor border = hovered_ ? accent : Caption::secondary(palette());
        if (!hovered_) border.setAlphaF(0.35);
        const qreal width = hovered_ ? 2 : 1;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
        if (hovered_) {
            QColor fill = accent;
            fill.setAlphaF(0.1);
            p.fillPath(shape, fill);
        }
        QPen pen(border, width);
        if (!hovered_) pen.setDashPattern({4, 3});
        p.strokePath(shape, pen);
    }

private:
    QLabel* symbol_;
    QLabel* label_;
    bool hovered_ = false;
};

} // namespace

MenuBarGroupList::MenuBarGroupList(MenuBarSettingsModel& model, Group group, const QString& footer,
                                   platform::MainLoop& loop, QWidget* parent)
    : FormSection(QString::fromUtf8(MenuBarSettingsModel::title(group)), parent), model_(model), group_(group) {
    setObjectName(QStringLiteral("group-%1").arg(QString::fromUtf8(MenuBarSettingsModel::title(group))));
    if (group == Group::shown) {
        auto* refresh = new QToolButton;
        refresh->setObjectName(QStringLiteral("refresh"));
        refresh->setAutoRaise(true);
        refresh->setIcon(SystemSymbol::icon(QStringLiteral("arrow.clockwise"), palette()));
        refresh->setToolTip(QStringLiteral("Refresh"));
        refresh->setAccessibleName(QStringLiteral("Refresh"));
        connect(refresh, &QToolButton::clicked, this, [this] { model_.visibility().refresh(); });
        addHeaderAccessory(refresh);
    }
    auto* zone = new EndZone;
    zone->hover = [this](bool entered) { model_.hoverEnd(group_, entered); };
    zone->drop = [this](const std::optional<std::string>& dropped) { return model_.dropOnEnd(dropped, group_); };
    endZone_ = zone;
    addRow(zone);
    setFooter(footer);
    live_ = std::make_unique<LiveUpdate>(loop, [this] { refreshRows(); });
}

std::vector<MenuBarRow*> MenuBarGroupList::listedRows() {
    std::vector<MenuBarRow*> out;
    for (int i = 0; i < rows().count(); ++i)
        if (auto* row = qobject_cast<MenuBarRow*>(rows().itemAt(i)->widget()); row && !row->isHidden())
            out.push_back(row);
    return out;
}

MenuBarRow* MenuBarGroupList::makeRow(const MenuBarSettingsModel::Row& row) {
    auto icon = model_.icon(row.item);
    auto* view = new MenuBarRow(row, MenuBarRow::iconPixmap(icon.get()), this);
    const std::string key = row.item.key;
    view->hover = [this, key](bool entered) { model_.hoverRow(key, entered); };
    view->drop = [this, view](const std::optional<std::string>& dropped) {
        return model_.dropOnRow(dropped, view->item(), group_);
    };
    view->dragImage = [this, view] {
        return MenuBarDragPreview::render(text(view->item().name), view->icon(), font(), palette(), devicePixelRatioF());
    };
    view->onMove = [this, view](Group target) { model_.visibility().move(view->item(), target); };
    view->onResetIcon = [this, view] { confirmReset(view->item()); };
    return view;
}

void MenuBarGroupList::refreshRows() {
    const auto listed = model_.rows(group_);
    // Take every entry out of the column without destroying it, then put them back in the new order.
    while (QLayoutItem* entry = rows().takeAt(0)) delete entry; // the item only, not its widget
    std::set<std::string> keys;
    for (const auto& row : listed) {
        keys.insert(row.item.key);
        auto [it, made] = rows_.try_emplace(row.item.key, nullptr);
        if (made) it->second = makeRow(row);
        else it->second->setRow(row);
        rows().addWidget(it->second);
        it->second->setVisible(true);
    }
    rows().addWidget(endZone_);
    static_cast<EndZone*>(endZone_)->set(text(model_.endZoneText(group_)), model_.endTarget.get() == group_);
    // Rows whose item left the group go; while a drag is under way they only hide, since the drag's
    // source may be one of them.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (keys.count(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        if (MenuBarDropArea::isDragging()) {
            ++it;
            continue;
        }
        it->second->deleteLater();
        it = rows_.erase(it);
    }
}

void MenuBarGroupList::confirmReset(const MenuBarLayout::Item& item) {
    QMessageBox alert(QMessageBox::NoIcon, text(MenuBarSettingsModel::resetMessage(item)),
                      text(MenuBarSettingsModel::resetMessage(item)), QMessageBox::NoButton, window());
    alert.setInformativeText(text(MenuBarSettingsModel::resetInformative(item, group_)));
    auto* reset = alert.addButton(QStringLiteral("Reset"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(reset);
    alert.exec();
    if (alert.clickedButton() == static_cast<QAbstractButton*>(reset)) model_.visibility().resetIcon(item);
}

} // namespace pierwick

#include "MenuBarGroupList.moc"
