#pragma once
// A main loop on virtual time for tests: nothing runs until the test advances the clock. Watched
// descriptors are looked at (never waited for) while it advances; before-sleep hooks run whenever it
// has no work in hand.

#include "Platform/LoopWatches.h"
#include "Platform/MainLoop.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace pierwick::sim {

class VirtualMainLoop final : public platform::MainLoop {
  public:
    explicit VirtualMainLoop(double startWall = 1'800'000'000.0) : wall0_(startWall) {}
    ~VirtualMainLoop() override { retirePosters(); }

    void post(std::function<void()> work) override;
    platform::TimerId after(double seconds, std::function<void()> work) override;
    platform::TimerId repeating(double interval, std::function<void()> work) override;
    void cancel(platform::TimerId id) override;
    platform::WatchId watchReadable(int fd, std::function<void()> callback) override;
    platform::WatchId beforeSleep(std::function<void()> hook) override;
    void cancelWatch(platform::WatchId id) override;
    double nowWall() const override { return wall0_ + now_; }
    double nowMonotonic() const override { return now_; }

    // Runs posted work and every timer due within `seconds`, in time order, moving the clock along.
    void advance(double seconds);
    // Runs posted work and timers due now, without moving the clock.
    void runPending() { advance(0); }
    size_t pendingTimers() const { return timers_.size(); }

  private:
    struct Timer {
        double due;
        double interval; // 0 for one-shot
        std::function<void()> work;
    };
    bool runPosted();
    // Runs posted work and ready descriptors until none is left, then the before-sleep hooks, until
    // they leave no work behind.
    void settle();

    double wall0_;
    double now_ = 0;
    platform::TimerId nextId_ = 1;
    std::map<platform::TimerId, Timer> timers_;
    platform::LoopWatches watches_;
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
};

} // namespace pierwick::sim
