/*
 * Stores, parses and names key combinations, and ties a registered hot key to its center. A
 * combination travels as text in both directions, while its display name depends on the keyboard
 * layout passed in. A hot key reaches its center through a plain pointer, guarded by a weak
 * reference that must be checked first.
 */
#include "Pierwick/access/Hotkey.h"

#include "Pierwick/access/HotkeyCenter.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/UpperCase.h"
#include "Platform/Utf8.h"

#include <charconv>
#include <vector>

namespace pierwick {

std::string Hotkey::Combination::rawValue() const {
    // The modifiers are written as one sum: control 4096 and option 2048 give the 6144 of
    // "36:6144".
    return std::to_string(platform::rawValue(keyCode)) + ":" + std::to_string(platform::rawValue(modifiers));
}

std::optional<Hotkey::Combination> Hotkey::Combination::fromRaw(std::string_view text) {
    std::vector<std::string_view> pieces;
    // The bound includes the end of the text, and the last piece moves start one past it, which
    // ends the loop. "36::6144" gives two pieces and is accepted; "36" gives one and is refused.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t colon = text.find(':', start);
        if (colon == std::string_view::npos) colon = text.size();
        if (colon > start) pieces.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    if (pieces.size() != 2) return std::nullopt;
    std::uint32_t numbers[2];
    for (int i = 0; i < 2; ++i) {
        // Decimal digits only: no sign, no spaces, nothing after the number.
        for (char ch : pieces[i])
            if (ch < '0' || ch > '9') return std::nullopt;
        auto [end, error] =
            std::from_chars(pieces[i].data(), pieces[i].data() + pieces[i].size(), numbers[i]);
        // Catches values too large for 32 bits, such as 4294967296, which pass the digit test.
        if (error != std::errc() || end != pieces[i].data() + pieces[i].size()) return std::nullopt;
    }
    return Combination{platform::KeyCode{numbers[0]}, platform::HotKeyModifiers{numbers[1]}};
}

std::string Hotkey::Combination::displayString(platform::KeyboardLayout& layout) const {
    return ModifierKeys::fromCarbonFlags(modifiers).symbolsWith(keyName(keyCode, layout));
}

std::string Hotkey::keyName(platform::KeyCode key, platform::KeyboardLayout& layout) {
    using platform::KeyCode;
    // These names are settled before the layout is consulted, so they stay the same on every
    // keyboard.
    switch (key) {
    case KeyCode::returnKey:
        return "↩";
    case KeyCode::tab:
        return "⇥";
    case KeyCode::space:
        return "Space";
    case KeyCode::deleteKey:
        return "⌫";
    case KeyCode::escape:
        return "⎋";
    case KeyCode::forwardDelete:
        return "⌦";
    case KeyCode::leftArrow:
        return "←";
    case KeyCode::rightArrow:
        return "→";
    case KeyCode::downArrow:
        return "↓";
    case KeyCode::upArrow:
        return "↑";
    default:
        break;
    }
    // The layout takes 16-bit key codes; no key of a keyboard has a larger one.
    if (platform::rawValue(key) > 0xFFFF || !layout.hasUnicodeLayout()) return "?";
    std::u16string text;
    if (layout.translateKey(key, platform::KeyboardLayout::keyActionDisplay, 0, 4, text) != 0 || text.empty())
        return "?";
    const std::string typed = platform::Utf8::fromUtf16(text); // well formed: every sequence decodes
    std::string out;
    // Steps by whole code points, not bytes: a two-byte "é" moves i from 0 to 2 and is upper-cased
    // as one character.
    for (std::size_t i = 0; i < typed.size();) {
        const auto [c, length] = platform::Utf8::decode(typed, i);
        UpperCase::append(out, c);
        i += length;
    }
    return out;
}

Hotkey::Hotkey(HotkeyCenter& center, std::uint32_t id, Combination combination, Action action)
    : centerAlive_(center.life_.weak()), center_(&center), id_(id), combination_(combination),
      action_(std::move(action)) {}

Hotkey::~Hotkey() {
    // Releasing through the center clears the reference first, so nothing is unregistered twice.
    // The weak reference is tested before center_ is touched, because a hot key can outlive its
    // center.
    if (reference_ && !centerAlive_.expired()) center_->service_.unregisterHotKey(*reference_);
}

void Hotkey::unregister() {
    if (!reference_ || centerAlive_.expired()) return;
    // This call may destroy the object, so no member may be used after it.
    center_->release(*this);
}

} // namespace pierwick
