#pragma once
// A system-wide hot key: a combination registered with the system's hot-key service that runs its
// action on a later turn of the main loop whenever it is pressed, whichever application is in front.
// The action is given the press as the system reported it (what was down and active at that moment).

#include "Platform/HotKeys.h"
#include "Platform/KeyboardLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pierwick {

class HotkeyCenter;

class Hotkey {
  public:
    // One key with the hot-key service's modifier mask (command 0x100, shift 0x200, option 0x800,
    // control 0x1000; other bits are kept).
    struct Combination {
        platform::KeyCode keyCode{};
        platform::HotKeyModifiers modifiers{};
        bool operator==(const Combination&) const = default;

        // "<key code>:<mask>" in decimal, as stored in the settings ("36:6144").
        std::string rawValue() const;
        // Two decimal numbers that fit 32 bits, separated by colons (empty pieces are dropped).
        static std::optional<Combination> fromRaw(std::string_view text);
        // The modifiers as this OS names them, then the key's name, joined with "+" ("Ctrl+Alt+↩").
        std::string displayString(platform::KeyboardLayout& layout) const;
    };

    // The key's name: fixed glyphs for Return, Tab, Space, Delete, Escape, Forward Delete and the
    // arrows; otherwise what the current layout shows, upper-cased; "?" when that fails.
    static std::string keyName(platform::KeyCode key, platform::KeyboardLayout& layout);

    // What a press runs (hot keys are made by HotkeyCenter::registerHotkey).
    using Action = std::function<void(const platform::HotKeyEvent& press)>;

    ~Hotkey();
    Hotkey(const Hotkey&) = delete;
    Hotkey& operator=(const Hotkey&) = delete;

    std::uint32_t id() const { return id_; }
    const Combination& combination() const { return combination_; }
    bool isRegistered() const { return reference_.has_value(); }
    // Releases the system hot key; harmless when already released.
    void unregister();

  private:
    friend class HotkeyCenter;
    Hotkey(HotkeyCenter& center, std::uint32_t id, Combination combination, Action action);

    std::weak_ptr<char> centerAlive_;
    HotkeyCenter* center_;
    std::uint32_t id_;
    Combination combination_;
    Action action_;
    std::optional<std::uint64_t> reference_;
};

} // namespace pierwick
