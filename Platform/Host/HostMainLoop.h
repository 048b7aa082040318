#pragma once
// A main loop without Qt for the small programs (the helper): posted work, timers and watched
// descriptors on the thread that calls run(), which sleeps in poll() until the next timer is due,
// a descriptor is readable or work is posted.

#include "Platform/LoopWatches.h"
#include "Platform/MainLoop.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace pierwick::host {

class HostMainLoop final : public platform::MainLoop {
  public:
    HostMainLoop();
    ~HostMainLoop() override;
    HostMainLoop(const HostMainLoop&) = delete;
    HostMainLoop& operator=(const HostMainLoop&) = delete;

    void post(std::function<void()> work) override;
    platform::TimerId after(double seconds, std::function<void()> work) override;
    platform::TimerId repeating(double interval, std::function<void()> work) override;
    void cancel(platform::TimerId id) override;
    platform::WatchId watchReadable(int fd, std::function<void()> callback) override;
    platform::WatchId beforeSleep(std::function<void()> hook) override;
    void cancelWatch(platform::WatchId id) override;
    double nowWall() const override;
    double nowMonotonic() const override;

    // Runs until quit() is called; returns the status given to quit().
    int run();
    // Makes run() return `status` once the work in hand is done. Safe to call from any thread.
    void quit(int status);

  private:
    struct Timer {
        double due;
        double interval; // 0 for one-shot
        std::function<void()> work;
    };
    void wake();
    // Runs the posted work and the due timers; true when something ran.
    bool runDue(std::unique_lock<std::mutex>& lock);
    void sleep(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    int wakeFd_ = -1; // an eventfd: post() and quit() wake the poll
    std::deque<std::function<void()>> posted_;
    std::map<platform::TimerId, Timer> timers_;
    platform::LoopWatches watches_; // main thread only
    platform::TimerId nextId_ = 1;
    bool quitting_ = false;
    int status_ = 0;
};

} // namespace pierwick::host
