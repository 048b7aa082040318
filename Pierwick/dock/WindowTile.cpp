#include "WindowTile.h"

#include "TileButton.h"

#include "Pierwick/ui/SystemSymbol.h"
#include "Pierwick/ui/AccentColor.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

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

WindowTile::WindowTile(platform::Platform& platform, Accent& accent, QWidget* parent)
    : QWidget(parent), platform_(platform), accent_(accent), pictureFade_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    pictureFade_->setDuration(kPictureFadeMilliseconds);
    pictureFade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(pictureFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pictureOpacity_ = v.toDouble();
        update();
    });
    accentChoice_ = accent_.choiceObservable().observe([this] { update(); });
}

QImage WindowTile::imageOf(const platform::Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
        return {};
    return QImage(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888)
        .copy();
}

void WindowTile::set(const WindowInfo& window, const PreviewModel::PictureRef& picture, double width) {
    const bool shown = width_ > 0;
    const bool buttonsChange = window_.isMinimized != window.isMinimized || window_.element.has_value() != window.element.has_value();
    window_ = window;
    width_ = static_cast<int>(std::lround(width));
    if (picture != picture_) {
        const bool hadPicture = !image_.isNull();
        picture_ = picture;
        image_ = picture ? imageOf(*picture) : QImage();
        // A picture that arrives in place of the placeholder fades in; one known at once just shows.
        if (shown && !hadPicture && !image_.isNull()) {
            pictureFade_->stop();
            pictureFade_->setStartValue(0.0);
            pictureFade_->setEndValue(1.0);
            pictureFade_->start();
        }
    }
    setFixedSize(kOverhang + width_, kOverhang + WindowTileActions::pictureHeight(width_) + kSpacing + kTitleHeight);
    setToolTip(QString::fromStdString(WindowTileActions::stateSymbol(window_).value_or(WindowTileActions::StateSymbol{}).tooltip));
    if (buttonsChange && hovered_) {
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
    if (hovered == hovered_) return;
    hovered_ = hovered;
    for (TileButton* b : buttons_) b->deleteLater();
    buttons_.clear();
    if (hovered_) {
        for (auto kind : WindowTileActions::buttons(window_)) {
            const QString symbol = QString::fromStdString(WindowTileActions::buttonSymbol(kind, window_));
            auto* b = new TileButton(symbol, kind == WindowTileActions::Button::close ? TileButton::closeColor()
                                                                                     : TileButton::minimizeColor(),
                                     this);
            connect(b, &QAbstractButton::clicked, this, [this, kind] {
                const WindowInfo window = window_;
                auto done = onAction;
                WindowTileActions::press(kind, window, done);
            });
            buttons_.push_back(b);
        }
        placeButtons();
    }
    update();
}

void WindowTile::placeButtons() {
    // Side by side, 6 points apart, from the picture area's corner moved 5 points left and up.
    int x = kOverhang - 5;
    for (TileButton* b : buttons_) {
        b->move(x, kOverhang - 5);
        b->show();
        b->raise();
        x += TileButton::kDiameter + 6;
    }
}

QColor WindowTile::accentColor() const {
    return pierwick::accentColor(accent_.choice(), palette().color(QPalette::Highlight));
}

void WindowTile::enterEvent(QEnterEvent*) { setHovered(true); }

void WindowTile::leaveEvent(QEvent*) { setHovered(false); }

void WindowTile::mouseReleaseEvent(QMouseEvent* event) {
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
        const QRectF inner = area.adjusted(kPicturePadding, kPicturePadding, -kPicturePadding, -kPicturePadding);
        QSizeF fitted = QSizeF(image_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        QPainterPath clip;
        clip.addRoundedRect(target, kPictureRadius, kPictureRadius);
        p.save();
        p.setClipPath(clip);
        p.setOpacity(pictureOpacity_ * (window_.isMinimized ? kMinimizedOpacity : 1.0));
        p.drawImage(target, image_);
        p.restore();
    } else {
        const QPixmap placeholder =
            SystemSymbol::pixmap(QStringLiteral("macwindow"), kPlaceholderSize, labelColor(palette(), 0.3), devicePixelRatioF());
        p.drawPixmap(QPointF(area.center().x() - kPlaceholderSize / 2.0, area.center().y() - kPlaceholderSize / 2.0),
                     placeholder);
    }
    if (hovered_) {
        const double half = kBorderWidth / 2;
        QPainterPath border;
        border.addRoundedRect(area.adjusted(half, half, -half, -half), kAreaRadius - half, kAreaRadius - half);
        p.setPen(QPen(accentColor(), kBorderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(border);
    }

    // The title row.
    const int rowTop = static_cast<int>(area.bottom()) + kSpacing;
    int x = kOverhang;
    if (auto state = WindowTileActions::stateSymbol(window_)) {
        const QPixmap glyph = SystemSymbol::pixmap(QString::fromStdString(state->symbol), kStateSymbolSize,
                                                   labelColor(palette(), 0.55), devicePixelRatioF());
        p.drawPixmap(QPointF(x, rowTop + (kTitleHeight - kStateSymbolSize) / 2.0), glyph);
        x += kStateSymbolSize + kTitleSpacing;
    }
    QFont caption = font();
    caption.setPixelSize(kCaptionPixels);
    p.setFont(caption);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect textRect(x, rowTop, kOverhang + width_ - x, kTitleHeight);
    const QString title = QFontMetrics(caption).elidedText(QString::fromStdString(WindowTileActions::title(window_)),
                                                          Qt::ElideMiddle, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
}

} // namespace pierwick
