#include "HostMainLoop.h"

#include <chrono>

namespace pierwick::host {

double HostMainLoop::nowWall() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double HostMainLoop::nowMonotonic() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void HostMainLoop::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    wake_.notify_one();
}

platform::TimerId HostMainLoop::after(double seconds, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    platform::TimerId id = nextId_++;
    timers_[id] = {nowMonotonic() + (seconds > 0 ? seconds : 0), 0, std::move(work)};
    return id;
}

platform::TimerId HostMainLoop::repeating(double interval, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    platform::TimerId id = nextId_++;
    // A zero interval would spin; the shortest repeat is a millisecond.
    double step = interval > 0.001 ? interval : 0.001;
    timers_[id] = {nowMonotonic() + step, step, std::move(work)};
    return id;
}

void HostMainLoop::cancel(platform::TimerId id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

void HostMainLoop::quit(int status) {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        status_ = status;
    }
    wake_.notify_one();
}

int HostMainLoop::run() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        if (!posted_.empty()) {
            auto work = std::move(posted_.front());
            posted_.pop_front();
            lock.unlock();
            work();
            lock.lock();
            continue;
        }
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (next == timers_.end() || it->second.due < next->second.due) next = it;
        if (next == timers_.end()) {
            wake_.wait(lock);
            continue;
        }
        double wait = next->second.due - nowMonotonic();
        if (wait > 0) {
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        std::function<void()> work;
        if (next->second.interval > 0) {
            work = next->second.work;
            next->second.due += next->second.interval;
        } else {
            work = std::move(next->second.work);
            timers_.erase(next);
        }
        lock.unlock();
        work();
        lock.lock();
    }
    quitting_ = false;
    return status_;
}

} // namespace pierwick::host
