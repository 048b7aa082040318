/*
 * Watches and hooks share one map, told apart by a descriptor of -1, and each pass first copies
 * weak references out of it, so callbacks can add or cancel entries while the pass runs.
 */
#include "Platform/LoopWatches.h"

#include <poll.h>

namespace pierwick::platform {

WatchId LoopWatches::watchReadable(int fd, std::function<void()> callback) {
    WatchId id = next_++;
    watches_[id] = {fd, std::make_shared<std::function<void()>>(std::move(callback))};
    return id;
}

WatchId LoopWatches::beforeSleep(std::function<void()> hook) {
    WatchId id = next_++;
    watches_[id] = {-1, std::make_shared<std::function<void()>>(std::move(hook))};
    return id;
}

void LoopWatches::cancel(WatchId id) {
    watches_.erase(id);
}

bool LoopWatches::pollAndRun(int timeoutMs, int extra, bool* extraReady) {
    std::vector<pollfd> fds;
    std::vector<std::weak_ptr<std::function<void()>>> work;
    if (extra >= 0) {
        fds.push_back({extra, POLLIN, 0});
        // This empty entry keeps `work` in step with `fds`; the loop below starts at 1 to pass
        // over it.
        work.emplace_back();
    }
    for (auto& [id, w] : watches_)
        if (w.fd >= 0) {
            fds.push_back({w.fd, POLLIN, 0});
            work.push_back(w.work);
        }
    if (extraReady) *extraReady = false;
    if (fds.empty() && timeoutMs == 0) return false;
    // A time-out and a failed or interrupted wait end alike: no callback runs.
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
    if (extraReady && extra >= 0) *extraReady = fds[0].revents != 0;
    // Locking fails for a watch cancelled earlier in this pass, and keeps a callback alive while
    // it cancels itself.
    bool ran = false;
    for (std::size_t i = extra >= 0 ? 1 : 0; i < fds.size(); ++i)
        if (fds[i].revents)
            if (auto w = work[i].lock()) {
                (*w)();
                ran = true;
            }
    return ran;
}

bool LoopWatches::runHooks() {
    std::vector<std::weak_ptr<std::function<void()>>> hooks;
    for (auto& [id, w] : watches_)
        if (w.fd < 0) hooks.push_back(w.work);
    for (auto& h : hooks)
        if (auto w = h.lock()) (*w)();
    return !hooks.empty();
}

} // namespace pierwick::platform
