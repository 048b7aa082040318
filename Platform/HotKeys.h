#pragma once
// System-wide hot keys: a combination registered with the system runs the app's handler whenever it
// is pressed, whichever application is in front.

#include "Keys.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pierwick::platform {

// The system's status codes of hot-key calls and handlers.
enum class HotKeyStatus : int {
    noErr = 0,
    paramErr = -50,
    eventParameterNotFoundErr = -9870,
    eventHotKeyExistsErr = -9878,
    eventHotKeyInvalidErr = -9879,
};

struct HotKeyID {
    std::uint32_t signature = 0; // a four-character code
    std::uint32_t id = 0;
    bool operator==(const HotKeyID&) const = default;
};

// A hot-key-pressed event; the identity is absent when the event does not carry one. What was true
// when the key went down, as the system's own events tell it in order up to this press (the
// handler may run after later input): absent where the system does not say.
struct HotKeyEvent {
    std::optional<HotKeyID> hotKeyID;
    // The virtual key codes of the keys that were down, the pressed key among them.
    std::optional<std::vector<KeyCode>> keysDown = std::nullopt;
    // The window-server number of the window that was active; 0 when none was.
    std::optional<std::uint32_t> activeWindow = std::nullopt;
};

class HotKeys {
  public:
    using HandlerRef = std::uint64_t;
    using HotKeyRef = std::uint64_t;
    // Returns a status: noErr when handled, else the event goes on to other handlers.
    using Handler = std::function<HotKeyStatus(const HotKeyEvent&)>;

    virtual ~HotKeys() = default;
    // Installs the application's hot-key-pressed handler, called on the main thread. noErr on success.
    virtual HotKeyStatus installHandler(Handler handler, HandlerRef& ref) = 0;
    // noErr and a reference on success; eventHotKeyExistsErr when the combination is taken.
    virtual HotKeyStatus registerHotKey(KeyCode key, HotKeyModifiers modifiers, HotKeyID id,
                                        HotKeyRef& ref) = 0;
    virtual HotKeyStatus unregisterHotKey(HotKeyRef ref) = 0;
};

} // namespace pierwick::platform
