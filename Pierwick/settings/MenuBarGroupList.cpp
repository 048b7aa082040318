#include "MenuBarGroupList.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

namespace pierwick {

namespace {

using Group = MenuBarVisibility::Group;

QString text(const std::string& s) { return QString::fromStdString(s); }

// A widget that starts a drag of `key` and takes text drops, telling `hover` of enter and leave.
class DropArea : public QWidget {
public:
    std::optional<std::string> dragKey;
    std::function<void(bool entered)> hover;
    std::function<bool(const std::optional<std::string>&)> drop;

    explicit DropArea(QWidget* parent = nullptr) : QWidget(parent) {
        setAcceptDrops(true);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragKey || !(event->buttons() & Qt::LeftButton)) return;
        if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(text(*dragKey));
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!event->mimeData()->hasText()) return;
        event->acceptProposedAction();
        if (hover) hover(true);
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        if (hover) hover(false);
    }
    void dropEvent(QDropEvent* event) override {
        if (hover) hover(false);
        std::optional<std::string> dropped;
        if (event->mimeData()->hasText() && !event->mimeData()->text().isEmpty())
            dropped = event->mimeData()->text().toStdString();
        if (drop && drop(dropped)) event->acceptProposedAction();
        else event->ignore();
    }

private:
    QPoint pressedAt_;
};

QLabel* symbolLabel(const char* name, const QColor& color, int size, const QWidget* ref) {
    auto* label = new QLabel;
    label->setPixmap(SystemSymbol::pixmap(QString::fromUtf8(name), size, color, ref->devicePixelRatioF()));
    return label;
}

} // namespace

MenuBarGroupList::MenuBarGroupList(MenuBarSettingsModel& model, Group group, const QString& footer,
                                   platform::MainLoop& loop, QWidget* parent)
    : FormSection(QString::fromUtf8(MenuBarSettingsModel::title(group)), parent), model_(model), group_(group) {
    setObjectName(QStringLiteral("group-%1").arg(QString::fromUtf8(MenuBarSettingsModel::title(group))));
    if (group == Group::shown) {
        auto* refresh = new QToolButton;
        refresh->setAutoRaise(true);
        refresh->setIcon(SystemSymbol::icon(QStringLiteral("arrow.clockwise"), palette(), 16));
        refresh->setToolTip(QStringLiteral("Refresh"));
        refresh->setAccessibleName(QStringLiteral("Refresh"));
        connect(refresh, &QToolButton::clicked, this, [this] { model_.visibility().refresh(); });
        addFooter(refresh);
    }
    setFooter(footer);
    live_ = std::make_unique<LiveUpdate>(loop, [this] { rebuild(); });
}

void MenuBarGroupList::rebuild() {
    while (QLayoutItem* old = rows().takeAt(0)) {
        if (QWidget* w = old->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete old;
    }
    for (const auto& row : model_.rows(group_)) addRow(makeRow(row));
    addRow(makeEndZone());
}

QWidget* MenuBarGroupList::makeRow(const MenuBarSettingsModel::Row& row) {
    const QColor accent = palette().color(QPalette::Highlight);
    auto* area = new DropArea;
    area->setProperty("itemKey", text(row.item.key));
    area->dragKey = row.item.key;
    const std::string key = row.item.key;
    const auto item = row.item;
    area->hover = [this, key](bool entered) { model_.hoverRow(key, entered); };
    area->drop = [this, item](const std::optional<std::string>& dropped) {
        return model_.dropOnRow(dropped, item, group_);
    };
    if (row.isDropTarget) {
        // The insertion line over the row's top edge and the highlight behind it.
        QColor fill = accent;
        fill.setAlphaF(0.1);
        area->setObjectName(QStringLiteral("dropTarget"));
        area->setStyleSheet(QStringLiteral("QWidget#dropTarget { background: %1; border-top: 3px solid %2; "
                                           "border-radius: 6px; }")
                                .arg(fill.name(QColor::HexArgb), accent.name()));
    }
    auto* line = new QHBoxLayout(area);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    const QColor secondary = Caption::secondary(palette());
    if (row.canReorder) {
        auto* handle = symbolLabel("line.3.horizontal", secondary.lighter(130), 14, this);
        handle->setToolTip(QStringLiteral("Drag to reorder; drop on another group to move it there"));
        line->addWidget(handle);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(new QLabel(text(row.item.name)));
    if (row.subtitle) column->addWidget(new Caption(text(*row.subtitle), secondary));
    line->addLayout(column);
    line->addStretch();

    auto* menuButton = new QToolButton;
    menuButton->setAutoRaise(true);
    menuButton->setIcon(SystemSymbol::icon(QStringLiteral("ellipsis.circle"), palette(), 16));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menuButton->setAccessibleName(QStringLiteral("Item menu"));
    auto* menu = new QMenu(menuButton);
    for (Group target : row.moveTargets)
        menu->addAction(QStringLiteral("Move to ") + QString::fromUtf8(MenuBarSettingsModel::title(target)), this,
                        [this, item, target] { model_.visibility().move(item, target); });
    if (row.canResetIcon) {
        if (!row.moveTargets.empty()) menu->addSeparator();
        menu->addAction(QStringLiteral("Reset Icon\u2026"), this, [this, item] { confirmReset(item); });
    }
    menuButton->setMenu(menu);
    // An unavailable menu keeps its place but is neither seen nor usable.
    menuButton->setEnabled(row.menuAvailable());
    QSizePolicy keep = menuButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    menuButton->setSizePolicy(keep);
    menuButton->setVisible(row.menuAvailable());
    line->addWidget(menuButton);
    return area;
}

QWidget* MenuBarGroupList::makeEndZone() {
    const bool hovered = model_.endTarget.get() == group_;
    const QColor accent = palette().color(QPalette::Highlight);
    QColor border = hovered ? accent : Caption::secondary(palette());
    if (!hovered) border.setAlphaF(0.35);
    QColor fill = accent;
    fill.setAlphaF(hovered ? 0.1 : 0);
    auto* zone = new DropArea;
    zone->setObjectName(QStringLiteral("endZone"));
    zone->setStyleSheet(QStringLiteral("QWidget#endZone { border: %1px %2 %3; border-radius: 8px; background: %4; }")
                            .arg(hovered ? 2 : 1)
                            .arg(hovered ? QStringLiteral("solid") : QStringLiteral("dashed"))
                            .arg(border.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    zone->hover = [this](bool entered) { model_.hoverEnd(group_, entered); };
    zone->drop = [this](const std::optional<std::string>& dropped) { return model_.dropOnEnd(dropped, group_); };
    auto* line = new QHBoxLayout(zone);
    line->setContentsMargins(8, 6, 8, 6);
    const QColor color = hovered ? accent : Caption::secondary(palette());
    line->addWidget(symbolLabel(hovered ? "arrow.down.to.line" : "plus.circle.dashed", color, 14, this));
    auto* label = new QLabel(text(model_.endZoneText(group_)));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    line->addWidget(label);
    line->addStretch();
    return zone;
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
