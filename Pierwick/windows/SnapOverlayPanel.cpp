#include "SnapOverlayPanel.h"

#include "Pierwick/access/Coordinates.h"
#include "Pierwick/ui/AccentColor.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace pierwick {

SnapOverlayPanel::SnapOverlayPanel(SnapOverlay& overlay, Accent& accent, platform::Screens& screens,
                                   platform::WindowServer& windowServer)
    // On X11 the window manager never sees it (no focus, no taskbar entry, no decoration, and not a
    // window the features could pick); it goes over the others when it shows.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint),
      overlay_(overlay), accent_(accent), screens_(screens), windowServer_(windowServer),
      fade_(new QPropertyAnimation(this, "windowOpacity", this)),
      glide_(new QPropertyAnimation(this, "geometry", this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_->setDuration(kFadeInMilliseconds);
    glide_->setDuration(static_cast<int>(SnapOverlay::kGlideDuration * 1000));
    state_ = overlay_.state.observe([this] { follow(); });
    accentChoice_ = accent_.choiceObservable().observe([this] { update(); });
}

QColor SnapOverlayPanel::accentColor() const {
    return pierwick::accentColor(accent_.choice(), QApplication::palette().color(QPalette::Highlight));
}

void SnapOverlayPanel::follow() {
    const auto& s = overlay_.state.get();
    const auto f = Coordinates::flipped(s.frame, screens_);
    const QRect target(qRound(f.x), qRound(f.y), qRound(f.width), qRound(f.height));
    switch (s.transition) {
    case SnapOverlay::Transition::fadeIn:
        glide_->stop();
        chooseShape();
        setGeometry(target);
        setWindowOpacity(0);
        show();
        raise();
        fade_->stop();
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        fade_->start();
        break;
    case SnapOverlay::Transition::glide:
        glide_->stop();
        glide_->setStartValue(geometry());
        glide_->setEndValue(target);
        glide_->start();
        break;
    case SnapOverlay::Transition::hide:
        fade_->stop();
        glide_->stop();
        hide();
        break;
    case SnapOverlay::Transition::none:
        break;
    }
}

// A compositor can start or stop between two drags: each appearance asks anew.
void SnapOverlayPanel::chooseShape() {
    shaped_ = !windowServer_.composites();
    if (shaped_)
        setMask(border(size()));
    else
        clearMask();
}

void SnapOverlayPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (shaped_) setMask(border(size()));
}

QRegion SnapOverlayPanel::border(const QSize& size) {
    const QRectF bounds(QPointF(0, 0), size);
    QPainterPath outside, inside;
    outside.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    inside.addRoundedRect(bounds.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth),
                          kCornerRadius - kBorderWidth, kCornerRadius - kBorderWidth);
    return QRegion(outside.toFillPolygon().toPolygon())
        .subtracted(QRegion(inside.toFillPolygon().toPolygon()));
}

void SnapOverlayPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor();
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    QColor fill = accent;
    fill.setAlphaF(static_cast<float>(kFillOpacity));
    if (!shaped_) p.fillPath(shape, fill);
    // The border lies inside the shape's edge. Cut to it, the panel is what shows of it: nothing
    // blends it with what lies behind, so it is drawn in the accent colour itself.
    const double half = kBorderWidth / 2;
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(half, half, -half, -half), kCornerRadius - half,
                          kCornerRadius - half);
    QColor line = accent;
    if (!shaped_) line.setAlphaF(static_cast<float>(kBorderOpacity));
    p.setPen(QPen(line, kBorderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
}

} // namespace pierwick
