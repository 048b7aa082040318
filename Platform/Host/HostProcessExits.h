#pragma once
// Process-exit watches over Linux process descriptors (pidfd): one waiting thread per watch blocks in
// poll() on the process descriptor and a wake-up descriptor, and hands the exit to the main loop.
// An ended child of this process is reaped, so no zombie stays behind.

#include "Platform/MainLoop.h"
#include "Platform/ProcessExits.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace pierwick::host {

class HostProcessExits final : public platform::ProcessExits {
  public:
    explicit HostProcessExits(platform::MainLoop& loop) : loop_(loop) {}
    ~HostProcessExits() override;

    WatchId watch(int pid, std::function<void()> handler) override;
    void cancel(WatchId id) override;

  private:
    struct Watch {
        int processFd = -1;
        int wakeFd = -1;
        std::shared_ptr<std::function<void()>> handler;
        std::thread waiter;
    };
    void stop(Watch& watch);

    platform::MainLoop& loop_;
    std::mutex mutex_;
    std::map<WatchId, Watch> watches_;
    WatchId nextId_ = 1;
};

} // namespace pierwick::host
