#pragma once
// Notifications posted by name to every process of the user. They carry no object and no user info.

#include <cstdint>
#include <functional>
#include <string>

namespace pierwick::platform {

class DistributedNotifications {
public:
    using ObserverId = std::uint64_t;
    virtual ~DistributedNotifications() = default;

    // Posts `name`; returns false when it could not be sent.
    virtual bool post(const std::string& name) = 0;
    // Calls `handler` on the main loop whenever `name` is posted (also by this process). Returns 0 on failure.
    virtual ObserverId observe(const std::string& name, std::function<void()> handler) = 0;
    virtual void removeObserver(ObserverId id) = 0;
};

} // namespace pierwick::platform
