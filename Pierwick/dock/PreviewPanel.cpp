/*
 * Places, fades and glides the preview window beside a Dock icon. show() computes the target
 * frame_, then either glides a panel that is already up or slides in a new one; both use one
 * animation group that is emptied and refilled each time. isShowing_ turns false as soon as hide()
 * is called, while the window itself stays up until its fade is over. generation_ counts shows and
 * hides, so that a delayed hide can tell whether it is still wanted.
 */
#include "PreviewPanel.h"

#include "PreviewPlacement.h"

#include "Pierwick/access/Coordinates.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QRegion>

#include <cmath>

namespace pierwick {

PreviewPanel::PreviewPanel(PreviewModel& model, PreviewView::Context context)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      c_(context), view_(new PreviewView(model, context, this)),
      contentOpacity_(new QGraphicsOpacityEffect(this)), animation_(new QParallelAnimationGroup(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Together with the window flags this keeps the panel from taking the focus from the
    // application in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    tint_ = std::make_unique<AppAccentTint>(*view_, c_.accent);
    contentOpacity_->setOpacity(1);
    view_->setGraphicsEffect(contentOpacity_);
}

PreviewPanel::~PreviewPanel() {
    // Stopped while the panel is still whole, since the running animations write to its geometry
    // and opacity.
    animation_->stop();
}

QRect PreviewPanel::qtGeometry(const platform::BottomLeftRect& frame) const {
    // Qt places windows in top-left coordinates.
    const auto r = Coordinates::flipped(frame, c_.platform.screens);
    // Position and size are rounded separately: x = 10.6 with a width of 100.4 becomes 11 and 100.
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

void PreviewPanel::show(const DockItem& item, DockObserver::Orientation orientation) {
    // The view must take in the model's content first, as the size hint read next depends on it.
    view_->sync();
    const QSize fitting = view_->sizeHint();
    const platform::Size size{static_cast<double>(fitting.width()), static_cast<double>(fitting.height())};
    const platform::BottomLeftRect icon = Coordinates::flipped(item.frame, c_.platform.screens);
    const auto screen = Coordinates::screen({icon.minX() + icon.width / 2, icon.minY() + icon.height / 2},
                                            c_.platform.screens);
    // The screen is found by the icon's centre. With none there, this returns before any state
    // changes, so a hidden panel still reports that it is not showing.
    if (!screen) return;
    frame_ = PreviewPlacement::clamp(PreviewPlacement::beside(icon, size, orientation), screen->frame);
    // Translucent over a compositor; else opaque and the panel is shaped to the card.
    view_->setTranslucent(c_.platform.windowServer.composites());

    ++generation_;
    const bool wasShowing = std::exchange(isShowing_, true);
    if (wasShowing && isVisible()) {
        // Gliding: the frame goes from where it stands, its size included, and the content follows it.
        followFrame();
        animate(frame_, kMoveSeconds, QEasingCurve::InOutQuad, true);
        return;
    }
    // Appearing: slide in from a little toward the Dock while fading in.
    animation_->stop();
    animation_->clear();
    // A glide cut short by hide() can leave the content dimmed, so full opacity is restored here.
    contentOpacity_->setOpacity(1);
    // Made transparent before QWidget::show(), so the panel does not flash up at full strength for
    // a moment.
    setWindowOpacity(0);
    const auto start = PreviewPlacement::slideStart(frame_, orientation);
    setGeometry(qtGeometry(start));
    followFrame();
    QWidget::show();
    raise();
    animate(start, kAppearSeconds, QEasingCurve::OutCubic, false);
}

void PreviewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The glide changes the geometry step by step, so the view and the mask are refitted at each
    // new size.
    followFrame();
}

void PreviewPanel::followFrame() {
    view_->resize(size());
    if (view_->isTranslucent())
        clearMask();
    else
        setMask(QRegion(view_->cardShape().toFillPolygon().toPolygon()));
}

void PreviewPanel::animate(const platform::BottomLeftRect& from, double seconds, QEasingCurve curve,
                           bool dimContent) {
    animation_->stop();
    animation_->clear();
    const int ms = static_cast<int>(std::lround(seconds * 1000));
    auto* glide = new QPropertyAnimation(this, "geometry");
    // With dimContent set, the glide starts from the window's present geometry and the from
    // argument is not used. A move interrupted by another one thus continues without a jump.
    glide->setStartValue(dimContent ? geometry() : qtGeometry(from));
    glide->setEndValue(qtGeometry(frame_));
    auto* fade = new QPropertyAnimation(this, "windowOpacity");
    // No start value is set, so the fade begins at the current opacity: a panel at 0.4 when the
    // next icon takes over goes from 0.4 to 1.
    fade->setEndValue(1.0);
    for (QPropertyAnimation* a : {glide, fade}) {
        a->setDuration(ms);
        a->setEasingCurve(curve);
        animation_->addAnimation(a);
    }
    if (dimContent) {
        contentOpacity_->setOpacity(kMovingContentOpacity);
        auto* brighten = new QPropertyAnimation(contentOpacity_, "opacity");
        brighten->setStartValue(kMovingContentOpacity);
        brighten->setEndValue(1.0);
        brighten->setDuration(ms);
        brighten->setEasingCurve(curve);
        animation_->addAnimation(brighten);
    }
    animation_->start();
}

void PreviewPanel::hide() {
    // A second hide() must not restart the fade or move the generation on.
    if (!isShowing_) return;
    isShowing_ = false;
    // If this hide takes number 5 and a show follows before the fade ends, generation_ is 6 when
    // the callback runs, and the window stays up.
    const int g = ++generation_;
    animation_->stop();
    animation_->clear();
    auto* fade = new QPropertyAnimation(this, "windowOpacity");
    fade->setEndValue(0.0);
    fade->setDuration(static_cast<int>(std::lround(kHideSeconds * 1000)));
    fade->setEasingCurve(QEasingCurve::InQuad);
    animation_->addAnimation(fade);
    animation_->start();
    // Ordered out when the fade is over, unless a show came in between and owns the panel now.
    c_.platform.mainLoop.after(kHideSeconds, life_.guard([this, g] {
        if (generation_ != g) return;
        animation_->stop();
        QWidget::hide();
    }));
}

} // namespace pierwick
