#pragma once
// A named queue that runs background work one item at a time, in order.

#include <functional>

namespace pierwick::platform {

class SerialQueue {
public:
    virtual ~SerialQueue() = default;
    virtual void async(std::function<void()> work) = 0;
};

} // namespace pierwick::platform
