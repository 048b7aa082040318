#pragma once
// A named queue that runs background work one item at a time, in order.

#include <functional>
#include <memory>
#include <string>

namespace pierwick::platform {

class SerialQueue {
  public:
    virtual ~SerialQueue() = default;
    virtual void async(std::function<void()> work) = 0;
};

// Makes named serial queues (labelled as the system's dispatch queues are).
class SerialQueues {
  public:
    virtual ~SerialQueues() = default;
    virtual std::unique_ptr<SerialQueue> make(const std::string& label) = 0;
};

} // namespace pierwick::platform
