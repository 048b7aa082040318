#pragma once
// The app's one session event tap. Features register named handlers; they run in registration
// order and the first that takes an event swallows it. The tap exists only while a handler is
// registered and the Accessibility permission is granted.

#include "Platform/Lifetime.h"

#include "Platform/AccessibilityTrust.h"
#include "Platform/Events.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class EventTap {
  public:
    using Handler = std::function<bool(platform::InputEvent::Type type, const platform::InputEvent& event)>;

    // Left, right and other buttons down, up and dragged (not other-dragged), and the scroll wheel.
    static constexpr platform::EventMask kEventMask = [] {
        using E = platform::InputEvent;
        return E::maskBit(E::leftMouseDown) | E::maskBit(E::leftMouseDragged) | E::maskBit(E::leftMouseUp) |
               E::maskBit(E::rightMouseDown) | E::maskBit(E::rightMouseDragged) |
               E::maskBit(E::rightMouseUp) | E::maskBit(E::otherMouseDown) | E::maskBit(E::otherMouseUp) |
               E::maskBit(E::scrollWheel);
    }();

    // `trust` is the same Accessibility port the permission monitor asks.
    EventTap(platform::Events& events, platform::AccessibilityTrust& trust)
        : events_(events), trust_(trust) {}
    ~EventTap() { stop(); }
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    // Registers `handler` under `id` at the end of the order (an existing entry moves there).
    void add(const std::string& id, Handler handler);
    // Unregisters `id`; with no handler left the tap goes.
    void remove(const std::string& id);
    void start();
    void stop();
    // True: swallow the event.
    bool dispatch(platform::InputEvent::Type type, const platform::InputEvent& event);

    bool isTapping() const { return tap_.has_value(); }
    std::vector<std::string> order() const;

  private:
    struct Entry {
        std::string id;
        Handler handler;
    };
    using Entries = std::vector<Entry>;
    // Registrations make a new list; an event runs on the list it started with, which it holds, so a
    // handler that changes the registrations affects the next event. An event copies nothing.
    void replace(Entries entries);

    platform::Events& events_;
    platform::AccessibilityTrust& trust_;
    std::optional<platform::Events::TapId> tap_;
    std::shared_ptr<const Entries> handlers_ = std::make_shared<const Entries>();
    platform::Lifetime life_;
};

} // namespace pierwick
