/*
 * Keeps named handlers in an immutable list and offers each incoming event to them in turn until
 * one returns true. Adding or removing builds a changed copy and swaps it in, then starts the tap
 * or, when the list is empty, stops it. The tap's callback leads to dispatch, which reads
 * whichever list is current.
 */
#include "Pierwick/app/EventTap.h"

#include <algorithm>

namespace pierwick {

using platform::InputEvent;

// Fails the build when the event set and this number drift apart.
static_assert(EventTap::kEventMask == platform::EventMask{0x64000DE});

void EventTap::replace(Entries entries) {
    handlers_ = std::make_shared<const Entries>(std::move(entries));
}

void EventTap::add(const std::string& id, Handler handler) {
    Entries next = *handlers_;
    std::erase_if(next, [&](const Entry& e) { return e.id == id; });
    next.push_back({id, std::move(handler)});
    replace(std::move(next));
    start();
}

void EventTap::remove(const std::string& id) {
    Entries next = *handlers_;
    if (std::erase_if(next, [&](const Entry& e) { return e.id == id; }) > 0) replace(std::move(next));
    if (handlers_->empty()) stop();
}

void EventTap::start() {
    // add calls this each time, so a live tap is kept. Without the permission nothing is created,
    // and a later start has to try again.
    if (tap_ || !trust_.isProcessTrusted()) return;
    auto weak = life_.weak();
    auto tap =
        events_.createSessionTap(kEventMask, [this, weak](InputEvent::Type type, const InputEvent& event) {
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

bool EventTap::dispatch(InputEvent::Type type, const InputEvent& event) {
    if (type == InputEvent::tapDisabledByTimeout || type == InputEvent::tapDisabledByUserInput) {
        // The system has switched the tap off; unless it is switched on again here, no more events
        // arrive.
        if (tap_) events_.enableTap(*tap_, true);
        return false;
    }
    // A handler that changes the registrations affects the next event, not this one.
    const std::shared_ptr<const Entries> handlers = handlers_;
    for (const Entry& entry : *handlers)
        if (entry.handler(type, event)) return true;
    return false;
}

std::vector<std::string> EventTap::order() const {
    std::vector<std::string> ids;
    for (auto& e : *handlers_)
        ids.push_back(e.id);
    return ids;
}

} // namespace pierwick
