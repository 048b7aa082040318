/*
 * Turns main-loop time into progress: start() notes the monotonic clock, and each tick asks the
 * timing for its value at the time since then and hands it to the step callback. Progress follows
 * the clock, not a count of ticks, so a late tick skips ahead instead of lengthening the motion.
 */
#include "Motion.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace pierwick {

namespace {

// How close to its rest a spring must be to count as settled.
constexpr double kSettled = 0.001;

const QEasingCurve& easeOutCurve() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

Motion::Timing Motion::Timing::easeOut(double seconds) {
    Timing t;
    t.kind_ = Kind::easeOut;
    t.duration_ = std::max(0.0, seconds);
    return t;
}

Motion::Timing Motion::Timing::spring(double response, double dampingFraction) {
    Timing t;
    t.kind_ = Kind::spring;
    t.omega_ = 2 * M_PI / response;
    // Kept above zero because the duration divides by it, and at most 1 so that at() needs no
    // overdamped case. A response of 0.5 with damping 0.8 gives ω ≈ 12.57 and lasts about 0.69 s.
    t.zeta_ = std::clamp(dampingFraction, 0.01, 1.0);
    // The swing dies away as e^(-ζωt); the motion ends once that is below the settling distance.
    t.duration_ = std::log(1 / kSettled) / (t.zeta_ * t.omega_);
    return t;
}

double Motion::Timing::at(double seconds) const {
    if (seconds >= duration_) return 1;
    if (seconds <= 0) return 0;
    if (kind_ == Kind::easeOut) return easeOutCurve().valueForProgress(seconds / duration_);
    const double decay = std::exp(-zeta_ * omega_ * seconds);
    // At critical damping the damped frequency below would be 0, and the sine term divides by it.
    if (zeta_ >= 1) return 1 - decay * (1 + omega_ * seconds);
    const double damped = omega_ * std::sqrt(1 - zeta_ * zeta_);
    return 1 - decay * (std::cos(damped * seconds) + zeta_ * omega_ / damped * std::sin(damped * seconds));
}

Motion::Motion(platform::MainLoop& loop, std::function<void(double)> step)
    : loop_(loop), step_(std::move(step)) {}

Motion::~Motion() {
    stopTimer();
}

void Motion::start(const Timing& timing) {
    stopTimer();
    timing_ = timing;
    startedAt_ = loop_.nowMonotonic();
    if (timing_.duration() <= 0) {
        step_(1);
        return;
    }
    step_(0);
    timer_ = loop_.repeating(kFrameInterval, [this] { tick(); });
}

void Motion::finish() {
    if (!isRunning()) return;
    stopTimer();
    step_(1);
}

void Motion::tick() {
    const double elapsed = loop_.nowMonotonic() - startedAt_;
    // Stopped before the last step, so isRunning() is already false in the callback.
    if (elapsed >= timing_.duration()) stopTimer();
    step_(timing_.at(elapsed));
}

void Motion::stopTimer() {
    if (timer_ != 0) loop_.cancel(std::exchange(timer_, 0));
}

} // namespace pierwick
