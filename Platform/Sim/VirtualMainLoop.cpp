/*
 * Runs posted work, descriptor callbacks and timers on a clock that moves only inside advance().
 * The loop settles before it picks each timer, so work posted by one timer runs before the next
 * fires. The mutex covers only the posted queue; timers and the clock have no lock and belong to
 * the thread that advances the loop.
 */
#include "VirtualMainLoop.h"

#include <limits>
#include <vector>

namespace pierwick::sim {

void VirtualMainLoop::post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

platform::TimerId VirtualMainLoop::after(double seconds, std::function<void()> work) {
    platform::TimerId id = nextId_++;
    timers_[id] = Timer{now_ + (seconds > 0 ? seconds : 0), 0, std::move(work)};
    return id;
}

platform::TimerId VirtualMainLoop::repeating(double interval, std::function<void()> work) {
    platform::TimerId id = nextId_++;
    // A step of zero would keep the timer due at the same moment, and advance() would not end.
    double step = interval > 1e-6 ? interval : 1e-6;
    timers_[id] = Timer{now_ + step, step, std::move(work)};
    return id;
}

void VirtualMainLoop::cancel(platform::TimerId id) {
    timers_.erase(id);
}

bool VirtualMainLoop::runPosted() {
    bool ran = false;
    for (;;) {
        std::function<void()> work;
        {
            // The lock is released before the work runs, because work that posts more would
            // otherwise deadlock on this mutex.
            std::lock_guard lock(postedMutex_);
            if (posted_.empty()) return ran;
            work = std::move(posted_.front());
            posted_.pop_front();
        }
        work();
        ran = true;
    }
}

platform::WatchId VirtualMainLoop::watchReadable(int fd, std::function<void()> callback) {
    return watches_.watchReadable(fd, std::move(callback));
}

platform::WatchId VirtualMainLoop::beforeSleep(std::function<void()> hook) {
    return watches_.beforeSleep(std::move(hook));
}

void VirtualMainLoop::cancelWatch(platform::WatchId id) {
    watches_.cancel(id);
}

void VirtualMainLoop::settle() {
    for (;;) {
        bool ran = runPosted();
        // Descriptors are looked at without waiting: virtual time never blocks on them.
        if (watches_.pollAndRun(0)) ran = true;
        if (ran) continue;
        watches_.runHooks();
        std::lock_guard lock(postedMutex_);
        if (posted_.empty()) return;
    }
}

void VirtualMainLoop::advance(double seconds) {
    const double end = now_ + (seconds > 0 ? seconds : 0);
    for (;;) {
        settle();
        // The earliest due timer; ties run in creation order.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (next == timers_.end() || it->second.due < next->second.due) next = it;
        // The small tolerance lets a timer at the very end still run when repeated additions have
        // rounded its due time slightly up.
        if (next == timers_.end() || next->second.due > end + 1e-12) break;
        now_ = std::max(now_, next->second.due);
        platform::TimerId id = next->first;
        std::function<void()> work;
        if (next->second.interval > 0) {
            // Counted from the previous due time: an interval of 0.25 started at 0 runs four times
            // in advance(1).
            next->second.due += next->second.interval;
            work = next->second.work; // the timer stays; its work may cancel it
        } else {
            work = std::move(next->second.work);
            timers_.erase(next);
        }
        (void)id;
        work();
    }
    now_ = end;
}

} // namespace pierwick::sim
