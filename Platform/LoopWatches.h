#pragma once
// The readable-descriptor watches and before-sleep hooks of a main loop that polls its descriptors
// itself (the host loop and the virtual one). Main thread only.

#include "Platform/MainLoop.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct pollfd;

namespace pierwick::platform {

class LoopWatches {
  public:
    WatchId watchReadable(int fd, std::function<void()> callback);
    WatchId beforeSleep(std::function<void()> hook);
    void cancel(WatchId id);

    // Waits at most `timeoutMs` (-1: without end) for the watched descriptors and `extra` (placed
    // first), then runs the callbacks of those that became readable; a callback may cancel a later
    // watch. Returns whether a callback ran; `extraReady` tells whether `extra` became readable.
    bool pollAndRun(int timeoutMs, int extra = -1, bool* extraReady = nullptr);
    // Runs the before-sleep hooks; false when there are none.
    bool runHooks();

  private:
    struct Watch {
        int fd; // -1 for a before-sleep hook
        std::shared_ptr<std::function<void()>> work;
    };
    std::map<WatchId, Watch> watches_;
    WatchId next_ = 1;
};

} // namespace pierwick::platform
