#pragma once
// Process-exit watches: a call on the main loop when another process ends, without polling.

#include <cstdint>
#include <functional>

namespace pierwick::platform {

class ProcessExits {
  public:
    using WatchId = std::uint64_t;
    virtual ~ProcessExits() = default;

    // Calls `handler` once on the main loop when the process `pid` ends (at once, on a later turn, when
    // it has already ended but not yet been reaped). Returns 0 when no such process can be watched.
    virtual WatchId watch(int pid, std::function<void()> handler) = 0;
    // Ends a watch; its handler does not run afterwards. Unknown or finished ids are ignored.
    virtual void cancel(WatchId id) = 0;
};

} // namespace pierwick::platform
