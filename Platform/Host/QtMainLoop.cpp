#include "QtMainLoop.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace pierwick::host {

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()) {}

QtMainLoop::~QtMainLoop() {
    retirePosters();
    for (auto& [id, timer] : timers_) delete timer;
}

void QtMainLoop::post(std::function<void()> work) {
    QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

platform::TimerId QtMainLoop::schedule(double seconds, bool repeats, std::function<void()> work) {
    const platform::TimerId id = nextId_++;
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(!repeats);
    timer->setTimerType(Qt::PreciseTimer);
    double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2e9) : 2e9;
    timer->setInterval(static_cast<int>(std::lround(ms)));
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id, repeats, work = std::move(work)] {
        if (!repeats) cancel(id);
        work();
    });
    timers_[id] = timer;
    timer->start();
    return id;
}

platform::TimerId QtMainLoop::after(double seconds, std::function<void()> work) {
    return schedule(seconds, false, std::move(work));
}

platform::TimerId QtMainLoop::repeating(double interval, std::function<void()> work) {
    return schedule(interval, true, std::move(work));
}

void QtMainLoop::cancel(platform::TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater(); // it may be the timer whose slot is running now
    timers_.erase(it);
}

double QtMainLoop::nowWall() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double QtMainLoop::nowMonotonic() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace pierwick::host
