#pragma once
// Process-exit watches on the simulated desktop: a watched application's termination notice from the
// simulated workspace fires its watches.

#include "Platform/ProcessExits.h"
#include "SimDesktop.h"
#include "SimWorkspace.h"

#include <map>
#include <memory>

namespace pierwick::sim {

class SimProcessExits final : public platform::ProcessExits {
  public:
    SimProcessExits(SimDesktop& desktop, SimWorkspace& workspace);
    ~SimProcessExits() override;

    WatchId watch(int pid, std::function<void()> handler) override;
    void cancel(WatchId id) override;

    // How many watches are armed.
    size_t activeWatches() const { return watches_.size(); }

  private:
    struct Watch {
        int pid;
        std::shared_ptr<std::function<void()>> handler;
    };
    void processEnded(int pid);

    SimDesktop& desktop_;
    SimWorkspace& workspace_;
    platform::Workspace::ObserverId observer_ = 0;
    std::map<WatchId, Watch> watches_;
    WatchId nextId_ = 1;
};

} // namespace pierwick::sim
