#pragma once
// The main thread's run loop: work posted for later, one-shot and repeating timers, and clocks.
// Every timer and delay of the app goes through here, so tests can run on virtual time.

#include <cstdint>
#include <functional>

namespace pierwick::platform {

using TimerId = std::uint64_t;
using WatchId = std::uint64_t;

class MainLoop {
public:
    virtual ~MainLoop() = default;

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

} // namespace pierwick::platform
