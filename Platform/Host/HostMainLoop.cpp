#include "HostMainLoop.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <poll.h>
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
    platform::WatchId id = nextWatch_++;
    watches_[id] = {fd, std::make_shared<std::function<void()>>(std::move(callback))};
    return id;
}

platform::WatchId HostMainLoop::beforeSleep(std::function<void()> hook) {
    platform::WatchId id = nextWatch_++;
    watches_[id] = {-1, std::make_shared<std::function<void()>>(std::move(hook))};
    return id;
}

void HostMainLoop::cancelWatch(platform::WatchId id) { watches_.erase(id); }

void HostMainLoop::quit(int status) {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        status_ = status;
    }
    wake();
}

bool HostMainLoop::runDue(std::unique_lock<std::mutex>& lock) {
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
        work = next->second.work;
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
        double ms = std::ceil((t.due - nowMonotonic()) * 1000);
        int wait = ms < 0 ? 0 : ms > 1e9 ? 1'000'000'000 : static_cast<int>(ms);
        if (timeoutMs < 0 || wait < timeoutMs) timeoutMs = wait;
    }
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    std::vector<std::weak_ptr<std::function<void()>>> work{{}};
    for (auto& [id, w] : watches_)
        if (w.fd >= 0) {
            fds.push_back({w.fd, POLLIN, 0});
            work.push_back(w.work);
        }
    lock.unlock();
    if (::poll(fds.data(), fds.size(), timeoutMs) > 0) {
        std::uint64_t count;
        if (fds[0].revents && ::read(wakeFd_, &count, sizeof count) < 0) count = 0;
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents)
                if (auto w = work[i].lock()) (*w)(); // a callback may cancel a later watch
    }
    lock.lock();
}

int HostMainLoop::run() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        if (runDue(lock)) continue;
        // Nothing in hand: the hooks run, then the loop sleeps unless they left work behind.
        std::vector<std::weak_ptr<std::function<void()>>> hooks;
        for (auto& [id, w] : watches_)
            if (w.fd < 0) hooks.push_back(w.work);
        if (!hooks.empty()) {
            lock.unlock();
            for (auto& h : hooks)
                if (auto w = h.lock()) (*w)();
            lock.lock();
            if (!posted_.empty() || quitting_) continue;
        }
        sleep(lock);
    }
    quitting_ = false;
    return status_;
}

} // namespace pierwick::host
