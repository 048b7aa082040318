/*
 * Turns the end of a process into a handler call on the main loop. A waiting thread sees the exit
 * and posts to the loop; the posted work removes the watch, then calls the handler. Removing a
 * watch, from there, cancel() or the destructor, takes it out of the map under the mutex and stops
 * it outside, where its thread is joined before the descriptors are closed.
 */
#include "HostProcessExits.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pierwick::host {

namespace {

int openProcessFd(int pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Blocks until the process ends (true) or the wake-up descriptor is written (false).
bool waitForExit(int processFd, int wakeFd) {
    pollfd fds[2] = {{processFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        // Checked first, so a cancel wins when both descriptors are ready.
        if (fds[1].revents) return false;
        if (fds[0].revents) return true;
    }
}

} // namespace

HostProcessExits::~HostProcessExits() {
    std::map<WatchId, Watch> watches;
    {
        std::lock_guard lock(mutex_);
        watches.swap(watches_);
    }
    for (auto& [id, watch] : watches)
        stop(watch);
}

platform::ProcessExits::WatchId HostProcessExits::watch(int pid, std::function<void()> handler) {
    // 0 means no watch was made; real ids start at 1.
    if (pid <= 0) return 0;
    int processFd = openProcessFd(pid);
    if (processFd < 0) return 0;
    int wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0) {
        ::close(processFd);
        return 0;
    }
    // Held until the thread is stored, so a cancel() from an exit posted at once waits for a
    // complete entry.
    std::lock_guard lock(mutex_);
    WatchId id = nextId_++;
    Watch& watch = watches_[id];
    watch.processFd = processFd;
    watch.wakeFd = wakeFd;
    watch.handler = std::make_shared<std::function<void()>>(std::move(handler));
    // The posted work holds a weak reference: once the watch is cancelled or this object
    // destroyed, it finds no handler and returns before touching this object.
    std::weak_ptr<std::function<void()>> weak = watch.handler;
    watch.waiter = std::thread([this, id, processFd, wakeFd, weak] {
        if (!waitForExit(processFd, wakeFd)) return;
        // Reaps the process when it is a child of ours; for any other process this does nothing.
        siginfo_t info{};
        ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(processFd), &info, WEXITED | WNOHANG);
        loop_.post([this, id, weak] {
            auto handler = weak.lock();
            if (!handler) return;
            // The local shared pointer keeps the handler alive after its watch is gone, so the
            // handler may start a new watch.
            cancel(id);
            (*handler)();
        });
    });
    return id;
}

void HostProcessExits::cancel(WatchId id) {
    Watch watch;
    {
        std::lock_guard lock(mutex_);
        auto it = watches_.find(id);
        if (it == watches_.end()) return;
        watch = std::move(it->second);
        watches_.erase(it);
    }
    stop(watch);
}

void HostProcessExits::stop(Watch& watch) {
    std::uint64_t one = 1;
    ssize_t written = ::write(watch.wakeFd, &one, sizeof one);
    (void)written;
    // The write above ends the thread's poll, so the join does not wait for the process to exit.
    if (watch.waiter.joinable()) watch.waiter.join();
    ::close(watch.processFd);
    ::close(watch.wakeFd);
}

} // namespace pierwick::host
