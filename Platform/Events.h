#pragma once
// Input events of the whole session: one active event tap that sees mouse events before any
// application and may swallow them, and global monitors that only watch events sent to other
// applications. Locations are top-left global coordinates.

#include "Geometry.h"
#include "Keys.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pierwick::platform {

// A set of input event types, as a tap or a monitor selects them: made from types by
// InputEvent::maskBit, never from a number or from a type by itself.
enum class EventMask : std::uint64_t { none = 0 };
constexpr EventMask operator|(EventMask a, EventMask b) {
    return EventMask{static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b)};
}
constexpr EventMask operator&(EventMask a, EventMask b) {
    return EventMask{static_cast<std::uint64_t>(a) & static_cast<std::uint64_t>(b)};
}

struct InputEvent {
    // Values as the system numbers them.
    enum class Type : std::uint32_t {
        leftMouseDown = 1,
        leftMouseUp = 2,
        rightMouseDown = 3,
        rightMouseUp = 4,
        mouseMoved = 5,
        leftMouseDragged = 6,
        rightMouseDragged = 7,
        scrollWheel = 22,
        otherMouseDown = 25,
        otherMouseUp = 26,
        otherMouseDragged = 27,
        tapDisabledByTimeout = 0xFFFFFFFE,
        tapDisabledByUserInput = 0xFFFFFFFF,
    };
    using enum Type;

    Type type = Type{};
    TopLeftPoint location;
    std::int64_t buttonNumber = 0;            // 0 left, 1 right, 2 middle, …
    double scrollDeltaY = 0;                  // lines; positive scrolls up
    double scrollPointDeltaY = 0;             // points (the vertical point delta); positive scrolls up
    bool directionInvertedFromDevice = false; // natural scrolling: the device moved the other way
    EventFlags modifierFlags = EventFlags::none;

    // The mask of one type; a type outside the mask's range (the disable notices) gives none.
    static constexpr EventMask maskBit(Type type) {
        const auto bit = static_cast<std::uint32_t>(type);
        return bit < 64 ? EventMask{std::uint64_t{1} << bit} : EventMask::none;
    }
};

// Whether `mask` selects events of `type`.
constexpr bool contains(EventMask mask, InputEvent::Type type) {
    return (mask & InputEvent::maskBit(type)) != EventMask::none;
}

class Events {
  public:
    using TapId = std::uint64_t;
    using MonitorId = std::uint64_t;
    // Called for each event the tap's mask selects (and for the disable notices); true swallows it.
    using TapCallback = std::function<bool(InputEvent::Type type, const InputEvent& event)>;

    virtual ~Events() = default;

    // An active filter at the head of the session's taps, for the types in `mask`; the callback runs
    // on the main loop. Empty when the system refused (for example without Accessibility trust).
    virtual std::optional<TapId> createSessionTap(EventMask mask, TapCallback callback) = 0;
    virtual void enableTap(TapId tap, bool enabled) = 0;
    // Takes the tap off the run loop and releases it.
    virtual void removeTap(TapId tap) = 0;
    // The modifier combinations (lock keys aside) whose mouse presses the taps must be able to take.
    // A system whose taps see every event ignores it; one whose taps work by grabbing the pointer
    // grabs only presses held with one of these.
    virtual void setTapModifierCombinations(const std::vector<EventFlags>& combinations) = 0;

    // Watches events of the types in `mask` that go to other applications; empty when refused.
    virtual std::optional<MonitorId> addGlobalMonitor(EventMask mask,
                                                      std::function<void(const InputEvent&)> handler) = 0;
    virtual void removeMonitor(MonitorId monitor) = 0;

    // Posts a key-down or key-up event with these flags to one process (from the HID system's
    // event source); false when the event could not be made.
    virtual bool postKeyboardEvent(int pid, KeyCode key, bool keyDown, EventFlags flags) = 0;

    // Where the pointer is now, in bottom-left screen coordinates.
    virtual BottomLeftPoint mouseLocation() = 0;
    // The modifier keys held now (the combined state of every input source).
    virtual EventFlags modifierFlags() = 0;
    // Whether the key with this virtual key code is down now.
    virtual bool keyState(KeyCode key) = 0;
    // Whether the mouse button (0 left, 1 right, …) is down now.
    virtual bool buttonState(std::int64_t button) = 0;
};

} // namespace pierwick::platform
