/*
 * Shows one item as a line of handle, icon, texts and menu button, and draws the insertion line
 * while the item is a drop target. The constructor builds the child widgets once and ends in
 * setRow, which later calls repeat to bring texts, visibility, menu and highlight up to date. The
 * highlight's amount drives both this widget's painting and the separate panel behind it. Menu
 * choices leave through onMove and onResetIcon, which the owner sets after construction.
 */
#include "MenuBarRow.h"

#include "MenuBarDropPanel.h"
#include "MenuBarGroupList.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierwick {

using Group = MenuBarVisibility::Group;

// Gives a null pixmap for a missing picture, an empty size or too few bytes; the constructor then
// leaves the icon out. A picture of 32 by 32 needs 32 * 32 * 4 = 4096 bytes. The casts come before
// the multiplication so that large sizes don't overflow an int.
QPixmap MenuBarRow::iconPixmap(const platform::Picture* picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() <
            static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height) * 4)
        return {};
    // This QImage borrows the picture's bytes instead of copying them, so the picture has to stay
    // alive during the call.
    QImage image(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
                 QImage::Format_RGBA8888);
    return QPixmap::fromImage(image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

MenuBarRow::MenuBarRow(const MenuBarSettingsModel::Row& row, const QPixmap& icon, platform::MainLoop& loop,
                       QWidget* parent)
    : MenuBarDropArea(parent), row_(row), icon_(icon), handle_(new QLabel(this)), name_(new QLabel(this)),
      subtitle_(new Caption(QString(), this)), menuButton_(new QToolButton(this)),
      highlight_(
          loop, MenuBarGroupList::highlightEase(),
          [this] {
              update();
              if (dropPanel_) dropPanel_->refresh();
          },
          row.isDropTarget),
      dropPanel_(new MenuBarDropPanel(*this, [this] { return highlight_.amount(); })) {
    setProperty("itemKey", QString::fromStdString(row.item.key));
    dragKey = row.item.key;
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 5, 0, 2); // the top margin leaves room for the insertion line
    line->setSpacing(10);
    handle_->setObjectName(QStringLiteral("dragHandle"));
    handle_->setToolTip(QStringLiteral("Drag to reorder; drop on another group to move it there"));
    line->addWidget(handle_);
    // The icon label is made only here, and setRow doesn't touch it: a row keeps the icon it was
    // built with.
    if (!icon_.isNull()) {
        auto* picture = new QLabel(this);
        picture->setPixmap(icon_);
        picture->setScaledContents(true);
        picture->setFixedSize(20, 20);
        line->addWidget(picture);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    name_->setTextFormat(Qt::PlainText);
    column->addWidget(name_);
    column->addWidget(subtitle_);
    line->addLayout(column, 1);

    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menuButton_->setAccessibleName(QStringLiteral("Item menu"));
    menuButton_->setMenu(new QMenu(menuButton_));
    // An unavailable menu keeps its place but is neither seen nor usable.
    QSizePolicy keep = menuButton_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    menuButton_->setSizePolicy(keep);
    line->addWidget(menuButton_);
    drawSymbols();
    setRow(row);
}

MenuBarRow::~MenuBarRow() {
    // The panel is the row's sibling, not its child, so it wouldn't go with the row and would keep
    // a dangling reference to it. If the shared parent has already deleted it, the QPointer is
    // null and this does nothing.
    delete dropPanel_;
}

// The handle in the tertiary grey, the menu's symbol in the text colour: both of the palette in force.
void MenuBarRow::drawSymbols() {
    QColor tertiary = Caption::secondary(palette());
    tertiary.setAlphaF(0.35);
    handle_->setPixmap(
        SystemSymbol::pixmap(QStringLiteral("line.3.horizontal"), 14, tertiary, devicePixelRatioF()));
    menuButton_->setIcon(SystemSymbol::icon(QStringLiteral("ellipsis.circle"), palette()));
}

void MenuBarRow::changeEvent(QEvent* event) {
    // The symbols are pixmaps and icons drawn in fixed colours, so they don't follow a new palette
    // by themselves.
    if (event->type() == QEvent::PaletteChange) drawSymbols();
    MenuBarDropArea::changeEvent(event);
}

// row_ is replaced first because fillMenu reads the move targets and the reset flag from it.
void MenuBarRow::setRow(const MenuBarSettingsModel::Row& row) {
    row_ = row;
    handle_->setVisible(row.canReorder);
    name_->setText(QString::fromStdString(row.item.name));
    subtitle_->setText(row.subtitle ? QString::fromStdString(*row.subtitle) : QString());
    subtitle_->setVisible(row.subtitle.has_value());
    fillMenu();
    menuButton_->setEnabled(row.menuAvailable());
    menuButton_->setVisible(row.menuAvailable());
    highlight_.set(row.isDropTarget);
}

// Built anew on each update, as the targets may differ. The callbacks are tested when an action is
// chosen, not here, since the first filling runs in the constructor before the owner has set them.
void MenuBarRow::fillMenu() {
    QMenu* menu = menuButton_->menu();
    menu->clear();
    for (Group target : row_.moveTargets)
        menu->addAction(QStringLiteral("Move to ") + QString::fromUtf8(MenuBarSettingsModel::title(target)),
                        this, [this, target] {
                            if (onMove) onMove(target);
                        });
    if (row_.canResetIcon) {
        // The separator is only needed between moves and reset; with no moves, the reset stands
        // alone.
        if (!row_.moveTargets.empty()) menu->addSeparator();
        menu->addAction(QStringLiteral("Reset Icon\u2026"), this, [this] {
            if (onResetIcon) onResetIcon();
        });
    }
}

void MenuBarRow::paintEvent(QPaintEvent*) {
    const double amount = highlight_.amount();
    if (amount <= 0) return;
    // Over the row's top edge the insertion line, which grows from the leading edge out of 0.6 of its
    // width as it comes in. The panel behind the row is painted by the panel.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a row 300 wide the line grows from 180 to 300. From right to left it starts at 300 - 180
    // = 120 and moves to 0, so its right end stays on the edge.
    const double lineWidth = width() * Motion::mix(0.6, 1, amount);
    QPainterPath line;
    line.addRoundedRect(QRectF(isRightToLeft() ? width() - lineWidth : 0, 0, lineWidth, 3), 1.5, 1.5);
    p.setOpacity(std::min(amount, 1.0));
    p.fillPath(line, palette().color(QPalette::Highlight));
}

} // namespace pierwick
