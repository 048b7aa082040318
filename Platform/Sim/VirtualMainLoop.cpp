#include "VirtualMainLoop.h"

#include <limits>
#include <poll.h>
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
    double step = interval > 1e-6 ? interval : 1e-6;
    timers_[id] = Timer{now_ + step, step, std::move(work)};
    return id;
}

void VirtualMainLoop::cancel(platform::TimerId id) { timers_.erase(id); }

bool VirtualMainLoop::runPosted() {
    bool ran = false;
    for (;;) {
        std::function<void()> work;
        {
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
    platform::WatchId id = nextWatch_++;
    watches_[id] = {fd, std::make_shared<std::function<void()>>(std::move(callback))};
    return id;
}

platform::WatchId VirtualMainLoop::beforeSleep(std::function<void()> hook) {
    platform::WatchId id = nextWatch_++;
    watches_[id] = {-1, std::make_shared<std::function<void()>>(std::move(hook))};
    return id;
}

void VirtualMainLoop::cancelWatch(platform::WatchId id) { watches_.erase(id); }

bool VirtualMainLoop::runReadable() {
    std::vector<pollfd> fds;
    std::vector<std::weak_ptr<std::function<void()>>> work;
    for (auto& [id, w] : watches_)
        if (w.fd >= 0) {
            fds.push_back({w.fd, POLLIN, 0});
            work.push_back(w.work);
        }
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return false;
    bool ran = false;
    for (std::size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents)
            if (auto w = work[i].lock()) { // a callback may cancel a later watch
                (*w)();
                ran = true;
            }
    return ran;
}

void VirtualMainLoop::settle() {
    for (;;) {
        bool ran = runPosted();
        if (runReadable()) ran = true;
        if (ran) continue;
        std::vector<std::weak_ptr<std::function<void()>>> hooks;
        for (auto& [id, w] : watches_)
            if (w.fd < 0) hooks.push_back(w.work);
        for (auto& h : hooks)
            if (auto w = h.lock()) (*w)();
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
        if (next == timers_.end() || next->second.due > end + 1e-12) break;
        now_ = std::max(now_, next->second.due);
        platform::TimerId id = next->first;
        std::function<void()> work;
        if (next->second.interval > 0) {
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
