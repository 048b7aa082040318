#pragma once
// The app's serial queues: each runs its work on the main loop, each item on a later turn, in the
// order queued, one at a time. The work of a queue never overlaps the main thread's own (under the
// virtual main loop this is deterministic).

#include "Platform/MainLoop.h"
#include "Platform/SerialQueue.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pierwick::platform {

class MainLoopSerialQueue final : public SerialQueue {
  public:
    MainLoopSerialQueue(MainLoop& loop, std::string label) : loop_(loop), label_(std::move(label)) {}
    void async(std::function<void()> work) override {
        ++queued;
        if (held_)
            waiting_.push_back(std::move(work));
        else
            loop_.post(std::move(work));
    }
    const std::string& label() const { return label_; }
    // How many items were queued, for tests.
    int queued = 0;
    // Test-facing: a busy queue keeps its work until released, then runs it in order.
    void hold() { held_ = true; }
    void release() {
        held_ = false;
        for (auto& w : waiting_)
            loop_.post(std::move(w));
        waiting_.clear();
    }

  private:
    MainLoop& loop_;
    std::string label_;
    bool held_ = false;
    std::vector<std::function<void()>> waiting_;
};

// Makes serial queues over one main loop.
class MainLoopSerialQueues final : public SerialQueues {
  public:
    explicit MainLoopSerialQueues(MainLoop& loop) : loop_(loop) {}
    std::unique_ptr<SerialQueue> make(const std::string& label) override {
        auto queue = std::make_unique<MainLoopSerialQueue>(loop_, label);
        made[label] = queue.get();
        return queue;
    }
    // Test-facing: the last queue made under each label (valid while its owner keeps it).
    std::map<std::string, MainLoopSerialQueue*> made;

  private:
    MainLoop& loop_;
};

} // namespace pierwick::platform
