/*
 * Maps the main loop's services onto Qt objects that are children of context_, so callbacks run on
 * its thread. Timers and watches are kept by id until cancelled, and a one-shot timer leaves the
 * map as it fires. Cancelling goes through deleteLater(), which lets a callback cancel itself.
 * Once halted_ is set, posted work and timers are skipped; watches and hooks do not look at it.
 */
#include "QtMainLoop.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace pierwick::host {

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()) {}

QtMainLoop::~QtMainLoop() {
    retirePosters();
    for (auto& [id, timer] : timers_)
        delete timer;
    for (auto& [id, watch] : watches_)
        delete watch.owner;
}

// Queued even when called on the main thread, so work does not run inside post().
void QtMainLoop::post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        context_.get(),
        [this, work = std::move(work)] {
            // Checked when the work's turn comes, so work queued before halt() is dropped too.
            if (!halted_.load(std::memory_order_relaxed)) work();
        },
        Qt::QueuedConnection);
}

platform::TimerId QtMainLoop::schedule(double seconds, bool repeats, std::function<void()> work) {
    const platform::TimerId id = nextId_++;
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(!repeats);
    timer->setTimerType(Qt::PreciseTimer);
    // Kept within what an int holds: 0.25 gives 250 ms, a negative delay 0, and NaN, infinity or
    // anything longer 2e9 ms, about 23 days.
    double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2e9) : 2e9;
    timer->setInterval(static_cast<int>(std::lround(ms)));
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id, repeats, work = std::move(work)] {
        // Forgotten before the work runs, so work that cancels this id finds nothing to do.
        if (!repeats) cancel(id);
        if (!halted_.load(std::memory_order_relaxed)) work();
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
    // An id that has fired or was cancelled before is ignored.
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater(); // it may be the timer whose slot is running now
    timers_.erase(it);
}

platform::WatchId QtMainLoop::watchReadable(int fd, std::function<void()> callback) {
    const platform::WatchId id = nextWatch_++;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context_.get());
    // Shared with the callback, so that an activation arriving between cancelWatch() and the
    // deletion stays silent.
    auto active = std::make_shared<bool>(true);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [active, callback = std::move(callback)] {
                         if (*active) callback();
                     });
    watches_[id] = {notifier, active};
    return id;
}

platform::WatchId QtMainLoop::beforeSleep(std::function<void()> hook) {
    const platform::WatchId id = nextWatch_++;
    auto* owner = new QObject(context_.get());
    auto active = std::make_shared<bool>(true);
    // Needs the thread's event dispatcher, which exists once the application object does; without
    // it the hook is not connected.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(context_->thread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, owner,
                         [active, hook = std::move(hook)] {
                             if (*active) hook();
                         });
    watches_[id] = {owner, active};
    return id;
}

void QtMainLoop::cancelWatch(platform::WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    *it->second.active = false;
    // Hooks share the map and its ids, but their owner is a plain QObject, so the cast gives null.
    if (auto* notifier = qobject_cast<QSocketNotifier*>(it->second.owner)) notifier->setEnabled(false);
    it->second.owner->deleteLater(); // it may be the one whose callback is running now
    watches_.erase(it);
}

// Seconds since 1970; jumps when the system clock is set.
double QtMainLoop::nowWall() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Good for differences between two calls, as its starting point is unspecified.
double QtMainLoop::nowMonotonic() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace pierwick::host
