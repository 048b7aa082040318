/*
 * Keeps one group's column of rows in step with the model and turns what the user does on them
 * into model calls. A LiveUpdate runs refreshRows, which asks the model for the listed items,
 * reuses or makes a row for each key, puts them back in order above the end zone and deals with
 * the rows that are no longer listed. Hovers and drops go to the model with the group or the
 * item's key, and the result comes back through the next refresh. Positions must be captured
 * before the column is emptied and played after it is filled.
 */
#include "MenuBarGroupList.h"

#include "MenuBarDragPreview.h"
#include "MenuBarRow.h"
#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/EasedSwitch.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace pierwick {

namespace {

using Group = MenuBarVisibility::Group;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// The last entry of a section: drop here for the group's left end (or, sorted, to move an app here).
// Its hovered look eases in and out.
class EndZone : public MenuBarDropArea {
    Q_OBJECT
    // How far the hovered look has come in: 0 to 1.
    Q_PROPERTY(double highlightAmount READ highlightAmount)

  public:
    // The ease's callback only asks for a repaint: the border and fill follow the amount step by
    // step, while symbol and text change at once in colourContent.
    explicit EndZone(platform::MainLoop& loop, QWidget* parent = nullptr)
        : MenuBarDropArea(parent), symbol_(new QLabel), label_(new QLabel),
          hovered_(loop, MenuBarGroupList::highlightEase(), [this] { update(); }) {
        setObjectName(QStringLiteral("endZone"));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 6, 8, 6);
        line->addWidget(symbol_);
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        line->addWidget(label_, 1);
    }
    // The switch is set first because colourContent picks the symbol and colour from its state.
    void set(const QString& text, bool hovered) {
        hovered_.set(hovered);
        label_->setText(text);
        colourContent();
    }
    double highlightAmount() const { return hovered_.amount(); }

  protected:
    // The symbol and the text take the new palette's colours.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) colourContent();
        MenuBarDropArea::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        const double amount = hovered_.amount();
        // Insets the outline by half the pen's width, since a stroke lies half on each side of its
        // path: a pen of 2 is inset by 1 and stays inside the widget instead of being clipped.
        auto shape = [this](qreal width) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
            return path;
        };
        // The resting dashed line gives way to the accent's solid one as the hover comes in.
        QColor fill = accent;
        fill.setAlphaF(static_cast<float>(0.1 * amount));
        p.fillPath(shape(2), fill);
        QColor dashed = Caption::secondary(palette());
        dashed.setAlphaF(static_cast<float>(0.35 * (1 - amount)));
        QPen rest(dashed, 1);
        rest.setDashPattern({4, 3});
        p.strokePath(shape(1), rest);
        QColor solid = accent;
        solid.setAlphaF(static_cast<float>(std::min(amount, 1.0)));
        p.strokePath(shape(2), QPen(solid, 2));
    }

  private:
    // Goes by the switch's target state, not by how far the ease has come. The new palette is set
    // on the label alone, so it doesn't send the zone a palette change that would call this again.
    void colourContent() {
        const bool hovered = hovered_.isOn();
        const QColor color = hovered ? palette().color(QPalette::Highlight) : Caption::secondary(palette());
        symbol_->setPixmap(SystemSymbol::pixmap(hovered ? QStringLiteral("arrow.down.to.line")
                                                        : QStringLiteral("plus.circle.dashed"),
                                                14, color, devicePixelRatioF()));
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, color);
        label_->setPalette(p);
        update();
    }

    QLabel* symbol_;
    QLabel* label_;
    EasedSwitch hovered_;
};

} // namespace

// The end zone has to exist before live_ is made, because refreshRows puts it back into the column
// and sets its text. Its callbacks pass group_, so the model knows which section's end was meant.
MenuBarGroupList::MenuBarGroupList(MenuBarSettingsModel& model, Group group, const QString& footer,
                                   platform::MainLoop& loop, QWidget* parent)
    : FormSection(QString::fromUtf8(MenuBarSettingsModel::title(group)), parent), model_(model),
      group_(group), loop_(loop), motion_(rows(), loop) {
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
    auto* zone = new EndZone(loop);
    zone->hover = [this](bool entered) { model_.hoverEnd(group_, entered); };
    zone->drop = [this](const std::optional<std::string>& dropped) {
        return model_.dropOnEnd(dropped, group_);
    };
    endZone_ = zone;
    addRow(zone);
    setFooter(footer);
    // live_ is still null while the LiveUpdate is being built, so a filling that runs during that
    // time is taken as the first one and isn't animated.
    live_ = std::make_unique<LiveUpdate>(loop, [this] { refreshRows(); });
}

// Goes by the column rather than by rows_, since the map is sorted by key and may still hold rows
// hidden during a drag. The cast passes over the end zone.
std::vector<MenuBarRow*> MenuBarGroupList::listedRows() {
    std::vector<MenuBarRow*> out;
    for (int i = 0; i < rows().count(); ++i)
        if (auto* row = qobject_cast<MenuBarRow*>(rows().itemAt(i)->widget()); row && !row->isHidden())
            out.push_back(row);
    return out;
}

// The callbacks are stored in the row they point to, so the captured pointer lives as long as they
// do. Apart from hover, which needs only the fixed key, they ask the row for its item when called
// and so see what the latest setRow brought.
MenuBarRow* MenuBarGroupList::makeRow(const MenuBarSettingsModel::Row& row) {
    auto icon = model_.icon(row.item);
    auto* view = new MenuBarRow(row, MenuBarRow::iconPixmap(icon.get()), loop_, this);
    const std::string key = row.item.key;
    view->hover = [this, key](bool entered) { model_.hoverRow(key, entered); };
    view->drop = [this, view](const std::optional<std::string>& dropped) {
        return model_.dropOnRow(dropped, view->item(), group_);
    };
    view->dragImage = [this, view] {
        return MenuBarDragPreview::render(text(view->item().name), view->icon(), font(), palette(),
                                          devicePixelRatioF());
    };
    view->onMove = [this, view](Group target) { model_.visibility().move(view->item(), target); };
    view->onResetIcon = [this, view] { confirmReset(view->item()); };
    return view;
}

// Brings the column to the model's present list. A change from a, b, c to c, a keeps the widgets
// of a and c, adds them in the new order and lets b go; a change of a name alone leaves the keys
// equal and just updates the row.
void MenuBarGroupList::refreshRows() {
    const auto listed = model_.rows(group_);
    std::vector<std::string> keys;
    for (const auto& row : listed)
        keys.push_back(row.item.key);
    // The first filling just shows; every later change of the order is a motion.
    const bool reordered = live_ && isVisible() && keys != keys_;
    // The old positions are gone once the column is emptied, so they are recorded here.
    if (reordered) motion_.capture();
    // Take every entry out of the column without destroying it, then put them back in the new order.
    while (QLayoutItem* entry = rows().takeAt(0))
        delete entry; // the item only, not its widget
    for (const auto& row : listed) {
        // try_emplace leaves an existing entry alone, so a known key keeps its widget, and only a
        // new key gets the null slot that makeRow fills at once.
        auto [it, made] = rows_.try_emplace(row.item.key, nullptr);
        if (made)
            it->second = makeRow(row);
        else
            it->second->setRow(row);
        rows().addWidget(it->second);
        // A row hidden during a drag is still in rows_ and may be listed again, so it has to be
        // shown explicitly.
        it->second->setVisible(true);
    }
    rows().addWidget(endZone_);
    static_cast<EndZone*>(endZone_)->set(text(model_.endZoneText(group_)), model_.endTarget.get() == group_);
    // Rows whose item left the group go, fading out where the order moves; while a drag is under way
    // they only hide, since the drag's source may be one of them.
    const std::set<std::string> listedKeys(keys.begin(), keys.end());
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (listedKeys.count(it->first)) {
            ++it;
            continue;
        }
        // The hidden row stays in rows_; a later refresh outside a drag removes it if its key is
        // still not listed.
        if (MenuBarDropArea::isDragging()) {
            it->second->hide();
            ++it;
            continue;
        }
        if (reordered) {
            motion_.leave(it->second);
        } else {
            it->second->hide();
            // Deleted later, as the row may still be handling the event that led to this refresh.
            it->second->deleteLater();
        }
        // erase returns the next entry, which keeps the loop valid. An item that comes back later
        // gets a new row.
        it = rows_.erase(it);
    }
    keys_ = std::move(keys);
    // Played last, when rows and end zone have their new places and the leaving rows are known.
    if (reordered) motion_.play(listSpring());
}

// Waits for the answer and resets only when Reset itself was clicked; Cancel or closing the alert
// changes nothing. Reset is the default button, so Return confirms.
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
