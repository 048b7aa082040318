#pragma once
// A main loop without Qt for the small programs (the helper): posted work and timers on the thread
// that calls run(), which sleeps until the next timer is due or work is posted.

#include "Platform/MainLoop.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace pierwick::host {

class HostMainLoop final : public platform::MainLoop {
public:
    ~HostMainLoop() override { retirePosters(); }

    void post(std::function<void()> work) override;
    platform::TimerId after(double seconds, std::function<void()> work) override;
    platform::TimerId repeating(double interval, std::function<void()> work) override;
    void cancel(platform::TimerId id) override;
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

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::map<platform::TimerId, Timer> timers_;
    platform::TimerId nextId_ = 1;
    bool quitting_ = false;
    int status_ = 0;
};

} // namespace pierwick::host
