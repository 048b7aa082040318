/*
 * Draws one window tile and turns hover, clicks and tool-tip requests into calls to
 * WindowTileActions. The window, picture and width given to set() decide the tile's size, its
 * buttons and what is painted. Entering and leaving go through setHovered, which creates or
 * retires buttons and switches the easing; showHover then passes the eased amount to the buttons
 * and repaints, and paintEvent uses the same amount for the border.
 */
#include "WindowTile.h"

#include "TileButton.h"

#include "Pierwick/ui/AccentColor.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace pierwick {

namespace {

constexpr double kAreaRadius = 10;
constexpr double kPictureRadius = 8;
constexpr double kPicturePadding = 4;
constexpr double kBorderWidth = 2;
constexpr int kPlaceholderSize = 32;
constexpr int kStateSymbolSize = 12;
constexpr int kTitleSpacing = 4;
constexpr int kCaptionPixels = 11;

QColor labelColor(const QPalette& palette, double alpha) {
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

WindowTile::WindowTile(Ports platform, Accent& accent, QWidget* parent)
    : QWidget(parent), platform_(platform), accent_(accent), pictureFade_(platform.mainLoop,
                                                                          [this](double progress) {
                                                                              pictureOpacity_ = progress;
                                                                              update();
                                                                          }),
      hover_(platform.mainLoop, Motion::Timing::easeOut(kHoverSeconds), [this] { showHover(); }) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // A new choice needs only a repaint, as paintEvent looks the colour up afresh.
    accentChoice_ = accent_.choiceObservable().observe([this] { update(); });
}

QImage WindowTile::imageOf(const platform::Picture& picture) {
    // A 100 by 50 picture needs 20,000 bytes. Fewer give a null image, which is painted as the
    // placeholder. Widening before multiplying keeps large sizes from overflowing an int.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() <
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
        return {};
    // This QImage constructor only borrows the pixels; the copy lets the image outlive the
    // picture.
    return QImage(picture.rgba.data(), picture.width, picture.height, picture.width * 4,
                  QImage::Format_RGBA8888)
        .copy();
}

void WindowTile::set(const WindowInfo& window, const PreviewModel::PictureRef& picture, double width) {
    // The width is 0 until the first call, so this must be read before width_ is assigned below.
    const bool shown = width_ > 0;
    // Compared while window_ still holds the old window. These two facts decide which buttons
    // exist and which symbols they show.
    const bool buttonsChange = window_.isMinimized != window.isMinimized ||
                               window_.element.has_value() != window.element.has_value();
    window_ = window;
    width_ = static_cast<int>(std::lround(width));
    if (picture != picture_) {
        const bool hadPicture = !image_.isNull();
        picture_ = picture;
        image_ = picture ? imageOf(*picture) : QImage();
        // A picture that arrives in place of the placeholder fades in; one known at once just shows.
        if (shown && !hadPicture && !image_.isNull())
            pictureFade_.start(Motion::Timing::easeOut(kPictureFadeSeconds));
    }
    // For a width of 200 the picture is 124 high, so the tile is 208 by 154: 8 + 200 across and 8
    // + 124 + 6 + 16 down.
    setFixedSize(kOverhang + width_,
                 kOverhang + WindowTileActions::pictureHeight(width_) + kSpacing + kTitleHeight);
    // Switching off and on rebuilds the buttons: the first call retires the old ones, the second
    // drops them and makes a set for the new window.
    if (buttonsChange && isHovered()) {
        setHovered(false);
        setHovered(true);
    }
    update();
}

QRect WindowTile::pictureArea() const {
    return {kOverhang, kOverhang, width_, WindowTileActions::pictureHeight(width_)};
}

QString WindowTile::stateSymbol() const {
    auto s = WindowTileActions::stateSymbol(window_);
    return s ? QString::fromStdString(s->symbol) : QString();
}

TileButton* WindowTile::button(const QString& symbol) const {
    for (TileButton* b : buttons_)
        if (b->symbol() == symbol) return b;
    return nullptr;
}

void WindowTile::setHovered(bool hovered) {
    // Without this, a repeated true would retire the current buttons and build a second set.
    if (hovered == isHovered()) return;
    // The buttons of the hover that ends fade out with it, no longer answering clicks.
    for (TileButton* b : buttons_) {
        b->setEnabled(false);
        // Mouse events now pass through to the tile beneath.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        fading_.push_back(b);
    }
    buttons_.clear();
    if (hovered) {
        // When the pointer returns during a fade-out, the old buttons must go at once, because
        // showHover would bring them back in along with the new ones.
        dropFadedButtons();
        for (auto kind : WindowTileActions::buttons(window_)) {
            const QString symbol = QString::fromStdString(WindowTileActions::buttonSymbol(kind, window_));
            auto* b = new TileButton(symbol,
                                     kind == WindowTileActions::Button::close ? TileButton::closeColor()
                                                                              : TileButton::minimizeColor(),
                                     this);
            connect(b, &QAbstractButton::clicked, this, [this, kind] {
                // The press takes both by reference, so copies keep them intact if the action
                // changes or replaces the tile's own.
                const WindowInfo window = window_;
                auto done = onAction;
                WindowTileActions::press(kind, window, done);
            });
            buttons_.push_back(b);
        }
        placeButtons();
    }
    hover_.set(hovered);
}

void WindowTile::showHover() {
    const double amount = hover_.amount();
    for (TileButton* b : buttons_)
        b->setOpacity(amount);
    for (TileButton* b : fading_)
        b->setOpacity(amount);
    if (amount <= 0) dropFadedButtons();
    update();
}

void WindowTile::dropFadedButtons() {
    // Deletion waits for the event loop, so a button still delivering its own click is not
    // destroyed under it.
    for (TileButton* b : fading_)
        b->deleteLater();
    fading_.clear();
}

void WindowTile::placeButtons() {
    // Side by side, 6 points apart, from the picture area's corner moved 5 points left and up; each
    // widget reaches beyond its circle by the room of its shadow.
    int x = kOverhang - kButtonOffset - TileButton::kShadowMargin;
    for (TileButton* b : buttons_) {
        b->move(x, kOverhang - kButtonOffset - TileButton::kShadowMargin);
        // Children added to a parent already on screen stay hidden until shown.
        b->show();
        b->raise();
        // The widgets start at 0 and 22, which puts the circles at 3 to 19 and 25 to 41, 6 points
        // apart.
        x += TileButton::kDiameter + 6;
    }
}

QColor WindowTile::accentColor() const {
    return pierwick::accentColor(accent_.choice(), palette().color(QPalette::Highlight));
}

void WindowTile::enterEvent(QEnterEvent*) {
    setHovered(true);
}

QRect WindowTile::stateSymbolRect() const {
    if (!WindowTileActions::stateSymbol(window_)) return {};
    // QRect::bottom() is the last row inside the rectangle, hence the 1. At a width of 200 it is
    // 131, so the row starts at 138 and the symbol at 140.
    const int rowTop = pictureArea().bottom() + 1 + kSpacing;
    return {kOverhang, rowTop + (kTitleHeight - kStateSymbolSize) / 2, kStateSymbolSize, kStateSymbolSize};
}

QString WindowTile::helpText(const QPoint& point) const {
    const auto state = WindowTileActions::stateSymbol(window_);
    // A minimised window has a symbol but an empty tooltip, so it gives no help text either.
    if (!state || !stateSymbolRect().contains(point)) return {};
    return QString::fromStdString(state->tooltip);
}

bool WindowTile::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    // The state's help text belongs to its symbol, not to the whole tile.
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = helpText(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this, stateSymbolRect());
    // Reported as handled even without text, so the request does not go on to the parent widget.
    return true;
}

void WindowTile::leaveEvent(QEvent*) {
    setHovered(false);
}

void WindowTile::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the tile cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const WindowInfo window = window_;
    auto done = onAction;
    WindowTileActions::focus(platform_, window, done);
}

void WindowTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = pictureArea();
    QPainterPath areaShape;
    areaShape.addRoundedRect(area, kAreaRadius, kAreaRadius);
    p.fillPath(areaShape, labelColor(palette(), 0.1 * 0.5));

    if (!image_.isNull()) {
        const QRectF inner =
            area.adjusted(kPicturePadding, kPicturePadding, -kPicturePadding, -kPicturePadding);
        // At a width of 200 the inner area is 192 by 116, so a 1600 by 1000 picture becomes 185.6
        // by 116 and is centred with 3.2 points free on either side.
        QSizeF fitted = QSizeF(image_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        QPainterPath clip;
        clip.addRoundedRect(target, kPictureRadius, kPictureRadius);
        // Saving and restoring confines the clip and opacity to the picture; otherwise the border
        // and title would be cut and faded too.
        p.save();
        p.setClipPath(clip);
        // The two factors multiply: halfway through its fade, a minimised window's picture is
        // drawn at 0.5 × 0.6 = 0.3.
        p.setOpacity(pictureOpacity_ * (window_.isMinimized ? kMinimizedOpacity : 1.0));
        p.drawImage(target, image_);
        p.restore();
    } else {
        const QPixmap placeholder = SystemSymbol::pixmap(QStringLiteral("macwindow"), kPlaceholderSize,
                                                         labelColor(palette(), 0.3), devicePixelRatioF());
        p.drawPixmap(
            QPointF(area.center().x() - kPlaceholderSize / 2.0, area.center().y() - kPlaceholderSize / 2.0),
            placeholder);
    }
    if (const double hoverAmount = hover_.amount(); hoverAmount > 0) {
        // The stroke is centred on its path, so insetting by 1 and using a radius of 9 lines its
        // outer edge up with the area's radius of 10.
        const double half = kBorderWidth / 2;
        QPainterPath border;
        border.addRoundedRect(area.adjusted(half, half, -half, -half), kAreaRadius - half,
                              kAreaRadius - half);
        QColor color = accentColor();
        // Scaling the alpha, rather than setting it, keeps any transparency the accent already
        // has.
        color.setAlphaF(color.alphaF() * static_cast<float>(hoverAmount));
        p.setPen(QPen(color, kBorderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(border);
    }

    // The title row.
    const int rowTop = pictureArea().bottom() + 1 + kSpacing;
    int x = kOverhang;
    if (auto state = WindowTileActions::stateSymbol(window_)) {
        const QPixmap glyph = SystemSymbol::pixmap(QString::fromStdString(state->symbol), kStateSymbolSize,
                                                   labelColor(palette(), 0.55), devicePixelRatioF());
        p.drawPixmap(stateSymbolRect().topLeft(), glyph);
        // With a symbol the title starts at 24 instead of 8 and loses 16 points of width.
        x += kStateSymbolSize + kTitleSpacing;
    }
    QFont caption = font();
    caption.setPixelSize(kCaptionPixels);
    p.setFont(caption);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect textRect(x, rowTop, kOverhang + width_ - x, kTitleHeight);
    // Measured in the caption font, the one it is drawn in. Eliding in the middle keeps both ends
    // of a long title readable.
    const QString title = QFontMetrics(caption).elidedText(
        QString::fromStdString(WindowTileActions::title(window_)), Qt::ElideMiddle, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
}

} // namespace pierwick
