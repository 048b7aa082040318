#pragma once
// Notifications posted by name to every process of the user. They carry no object; a sender may
// attach user info (a table of property-list values), which only some centres carry.

#include "Value.h"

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
    // Calls `handler` on the main loop whenever `name` is posted (also by this process). Returns 0 on
    // failure.
    virtual ObserverId observe(const std::string& name, std::function<void()> handler) = 0;
    // As observe, for a notice that a state kept elsewhere (settings in a file) has changed: `handler`
    // also runs, once, each time the centre begins to hear `name`, the first time included, so that a
    // change announced while it could not hear is taken up all the same.
    virtual ObserverId observeCatchingUp(const std::string& name, std::function<void()> handler) = 0;
    virtual void removeObserver(ObserverId id) = 0;
    // As observe, handing over the notification's user info; a centre whose notifications carry
    // none hands over an empty table.
    virtual ObserverId observeWithUserInfo(const std::string& name,
                                           std::function<void(const ValueDict&)> handler) {
        return observe(name, [handler = std::move(handler)] { handler(ValueDict{}); });
    }
};

} // namespace pierwick::platform
