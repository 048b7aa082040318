#pragma once
// The main thread's run loop: work posted for later, one-shot and repeating timers, and clocks.
// Every timer and delay of the app goes through here, so tests can run on virtual time.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace pierwick::platform {

using TimerId = std::uint64_t;
using WatchId = std::uint64_t;

class MainLoop;

// A copyable handle for handing work to a main loop from any thread. Once the loop is gone, work
// posted through it is dropped, so a late answer of a background thread never touches a freed loop.
class MainLoopPoster {
  public:
    // Hands `work` to the loop; false (and `work` dropped) once the loop is gone.
    bool post(std::function<void()> work) const;

  private:
    friend class MainLoop;
    struct State {
        MainLoop* loop;
        std::mutex lock;
    };
    explicit MainLoopPoster(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class MainLoop {
  public:
    virtual ~MainLoop() { retirePosters(); }

    // A handle that other threads may keep and post through for as long as they like.
    MainLoopPoster poster() const { return MainLoopPoster(posterState_); }

  protected:
    MainLoop() : posterState_(std::make_shared<MainLoopPoster::State>(this)) {}
    // Every implementation calls this first in its destructor: from then on posters drop their work.
    void retirePosters() {
        std::lock_guard guard(posterState_->lock);
        posterState_->loop = nullptr;
    }

  private:
    std::shared_ptr<MainLoopPoster::State> posterState_;

  public:
    // Runs `work` on the main thread on a later turn of the loop. Safe to call from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` once, `seconds` from now (0 or less: on a later turn). Main thread only.
    virtual TimerId after(double seconds, std::function<void()> work) = 0;
    // Runs `work` every `interval` seconds until cancelled. Main thread only.
    virtual TimerId repeating(double interval, std::function<void()> work) = 0;
    // Cancels a timer; unknown or finished ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // Runs `callback` on the main thread whenever `fd` has data to read (or is at its end), until the
    // watch is cancelled. Main thread only.
    virtual WatchId watchReadable(int fd, std::function<void()> callback) = 0;
    // Runs `hook` each time the loop has no more work in hand and is about to wait, until cancelled.
    // Main thread only.
    virtual WatchId beforeSleep(std::function<void()> hook) = 0;
    // Cancels a descriptor watch or a before-sleep hook; unknown ids are ignored.
    virtual void cancelWatch(WatchId id) = 0;

    // Seconds since 1970-01-01 UTC.
    virtual double nowWall() const = 0;
    // Seconds on a clock that never jumps; only differences mean anything.
    virtual double nowMonotonic() const = 0;
};

inline bool MainLoopPoster::post(std::function<void()> work) const {
    std::lock_guard guard(state_->lock);
    if (!state_->loop) return false;
    state_->loop->post(std::move(work));
    return true;
}

} // namespace pierwick::platform
