/*
 * Turns the workspace's termination notices into one-shot callbacks by process id. The single
 * workspace observer lives from construction to destruction, and every notice passes through
 * processEnded.
 */
#include "SimProcessExits.h"

#include <vector>

namespace pierwick::sim {

SimProcessExits::SimProcessExits(SimDesktop& desktop, SimWorkspace& workspace)
    : desktop_(desktop), workspace_(workspace) {
    observer_ =
        workspace_.observe(platform::Workspace::Notice::didTerminate,
                           [this](const platform::RunningApplication& app) { processEnded(app.pid); });
}

SimProcessExits::~SimProcessExits() {
    workspace_.removeObserver(observer_);
}

platform::ProcessExits::WatchId SimProcessExits::watch(int pid, std::function<void()> handler) {
    SimApp* app = desktop_.app(pid);
    // Zero means nothing was armed and the handler will not run; real ids start at 1.
    if (!app || app->terminated) return 0;
    WatchId id = nextId_++;
    watches_[id] = {pid, std::make_shared<std::function<void()>>(std::move(handler))};
    return id;
}

void SimProcessExits::cancel(WatchId id) {
    watches_.erase(id);
}

void SimProcessExits::processEnded(int pid) {
    // Due watches are removed before a handler runs, so handlers may call watch or cancel without
    // disturbing the iteration. Cancelling a watch already collected here no longer stops it.
    std::vector<std::shared_ptr<std::function<void()>>> due;
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (it->second.pid == pid) {
            due.push_back(it->second.handler);
            it = watches_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& handler : due)
        (*handler)();
}

} // namespace pierwick::sim
