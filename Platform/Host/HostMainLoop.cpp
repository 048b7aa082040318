/*
 * Runs queued work, timers and descriptor callbacks one after another on the thread that calls
 * run(). Each round takes one piece of work through runDue(); when there is none, the hooks run
 * and sleep() polls until a timer, a descriptor or the eventfd ends the wait. The mutex guards the
 * queue, the timers and the quit state, and is released around every callback so that callbacks
 * can call back into the loop.
 */
#include "HostMainLoop.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace pierwick::host {

HostMainLoop::HostMainLoop() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HostMainLoop::~HostMainLoop() {
    retirePosters();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

double HostMainLoop::nowWall() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double HostMainLoop::nowMonotonic() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void HostMainLoop::wake() {
    std::uint64_t one = 1;
    // The descriptor does not block: if its counter were full the write would fail, but the poll
    // would wake anyway.
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void HostMainLoop::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    wake();
}

platform::TimerId HostMainLoop::after(double seconds, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    platform::TimerId id = nextId_++;
    // Due times use the steady clock, so setting the system time does not move them.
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

platform::WatchId HostMainLoop::watchReadable(int fd, std::function<void()> callback) {
    return watches_.watchReadable(fd, std::move(callback));
}

platform::WatchId HostMainLoop::beforeSleep(std::function<void()> hook) {
    return watches_.beforeSleep(std::move(hook));
}

void HostMainLoop::cancelWatch(platform::WatchId id) {
    watches_.cancel(id);
}

void HostMainLoop::quit(int status) {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        status_ = status;
    }
    wake();
}

bool HostMainLoop::runDue(std::unique_lock<std::mutex>& lock) {
    // Posted work goes ahead of timers, one item per call.
    if (!posted_.empty()) {
        auto work = std::move(posted_.front());
        posted_.pop_front();
        lock.unlock();
        work();
        lock.lock();
        return true;
    }
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (next == timers_.end() || it->second.due < next->second.due) next = it;
    if (next == timers_.end() || next->second.due > nowMonotonic()) return false;
    std::function<void()> work;
    if (next->second.interval > 0) {
        // Copied, not moved: the timer stays for its next turn, and the work may cancel it while
        // running.
        work = next->second.work;
        // Counts from the old due time, so lateness does not add up. A one-second timer due at 10
        // but reached at 12.5 runs for 10, 11 and 12 in a row, then waits for 13.
        next->second.due += next->second.interval;
    } else {
        work = std::move(next->second.work);
        timers_.erase(next);
    }
    lock.unlock();
    work();
    lock.lock();
    return true;
}

void HostMainLoop::sleep(std::unique_lock<std::mutex>& lock) {
    int timeoutMs = -1;
    for (auto& [id, t] : timers_) {
        // Rounds up: 0.4 ms left becomes 1, where 0 would make the loop spin until the timer is
        // due. With no timers the timeout stays -1, which waits without limit.
        double ms = std::ceil((t.due - nowMonotonic()) * 1000);
        int wait = ms < 0 ? 0 : ms > 1e9 ? 1'000'000'000 : static_cast<int>(ms);
        if (timeoutMs < 0 || wait < timeoutMs) timeoutMs = wait;
    }
    lock.unlock();
    bool woken = false;
    watches_.pollAndRun(timeoutMs, wakeFd_, &woken);
    std::uint64_t count;
    // Reading resets the counter, so several wakes count as one. A wake sent between the unlock
    // and the poll stays in the counter and is not lost.
    if (woken && ::read(wakeFd_, &count, sizeof count) < 0) count = 0;
    lock.lock();
}

int HostMainLoop::run() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        if (runDue(lock)) continue;
        // Nothing in hand: the hooks run, then the loop sleeps unless they left work behind.
        lock.unlock();
        const bool hooked = watches_.runHooks();
        lock.lock();
        // Timers added by a hook need no check here, since sleep() works out the timeout
        // afterwards.
        if (hooked && (!posted_.empty() || quitting_)) continue;
        sleep(lock);
    }
    // Cleared so that run() can be called again.
    quitting_ = false;
    return status_;
}

} // namespace pierwick::host
