#include "Pierwick/app/EventTap.h"

#include <algorithm>

namespace pierwick {

using platform::InputEvent;

static_assert(EventTap::kEventMask ==
              (InputEvent::maskBit(InputEvent::leftMouseDown) | InputEvent::maskBit(InputEvent::leftMouseDragged) |
               InputEvent::maskBit(InputEvent::leftMouseUp) | InputEvent::maskBit(InputEvent::rightMouseDown) |
               InputEvent::maskBit(InputEvent::rightMouseDragged) | InputEvent::maskBit(InputEvent::rightMouseUp) |
               InputEvent::maskBit(InputEvent::otherMouseDown) | InputEvent::maskBit(InputEvent::otherMouseUp) |
               InputEvent::maskBit(InputEvent::scrollWheel)));

void EventTap::add(const std::string& id, Handler handler) {
    std::erase_if(handlers_, [&](const Entry& e) { return e.id == id; });
    handlers_.push_back({id, std::move(handler)});
    start();
}

void EventTap::remove(const std::string& id) {
    std::erase_if(handlers_, [&](const Entry& e) { return e.id == id; });
    if (handlers_.empty()) stop();
}

void EventTap::start() {
    if (tap_ || !trust_.isProcessTrusted()) return;
    auto weak = life_.weak();
    auto tap = events_.createSessionTap(kEventMask, [this, weak](std::uint32_t type, const InputEvent& event) {
        // The tap does not keep this object alive: a late event passes through untouched.
        if (weak.expired()) return false;
        return dispatch(type, event);
    });
    if (!tap) return;
    tap_ = tap;
    events_.enableTap(*tap_, true);
}

void EventTap::stop() {
    if (!tap_) return;
    events_.enableTap(*tap_, false);
    events_.removeTap(*tap_);
    tap_.reset();
}

bool EventTap::dispatch(std::uint32_t type, const InputEvent& event) {
    if (type == InputEvent::tapDisabledByTimeout || type == InputEvent::tapDisabledByUserInput) {
        if (tap_) events_.enableTap(*tap_, true);
        return false;
    }
    // A handler that changes the registrations affects the next event, not this one.
    auto handlers = handlers_;
    for (auto& entry : handlers)
        if (entry.handler(type, event)) return true;
    return false;
}

std::vector<std::string> EventTap::order() const {
    std::vector<std::string> ids;
    for (auto& e : handlers_) ids.push_back(e.id);
    return ids;
}

} // namespace pierwick
