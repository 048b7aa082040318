/*
 * Answers what a key types by chaining X11Keymap lookups under the connection's lock: virtual key
 * code to keysym, keysym to X key code, then key code and modifiers to text.
 */
#include "X11KeyboardLayout.h"

#include "Platform/Utf8.h"

namespace pierwick::x11 {

bool X11KeyboardLayout::hasUnicodeLayout() {
    auto l = x_.lock();
    return keymap_.hasKeymap();
}

int X11KeyboardLayout::translateKey(platform::KeyCode key, std::uint16_t, std::uint32_t modifierState,
                                    std::size_t maxLength, std::u16string& text) {
    auto l = x_.lock();
    const auto keycodes = keymap_.keycodes(X11Keymap::keysym(key));
    if (keycodes.empty()) return kParamErr;
    // The state holds the modifier bits shifted down by eight, so 0x02 becomes 0x0200 before
    // mask() reads it.
    const auto held = static_cast<platform::HotKeyModifiers>((modifierState & 0xFF) << 8);
    auto typed = keymap_.text(keycodes.front(), X11Keymap::mask(held));
    if (!typed) return kParamErr;
    text = platform::Utf8::toUtf16(*typed);
    if (text.size() > maxLength) text.resize(maxLength);
    return 0;
}

} // namespace pierwick::x11
