#include "X11KeyboardLayout.h"

namespace pierwick::x11 {

bool X11KeyboardLayout::hasUnicodeLayout() {
    auto l = x_.lock();
    return keymap_.hasKeymap();
}

namespace {
// UTF-8 (as xkbcommon gives it, well formed) to UTF-16.
std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}
} // namespace

int X11KeyboardLayout::translateKey(platform::KeyCode key, std::uint16_t, std::uint32_t modifierState,
                                    std::size_t maxLength, std::u16string& text) {
    auto l = x_.lock();
    const auto keycodes = keymap_.keycodes(X11Keymap::keysym(key));
    if (keycodes.empty()) return kParamErr;
    const auto held = static_cast<platform::HotKeyModifiers>((modifierState & 0xFF) << 8);
    auto typed = keymap_.text(keycodes.front(), X11Keymap::mask(held));
    if (!typed) return kParamErr;
    text = utf16(*typed);
    if (text.size() > maxLength) text.resize(maxLength);
    return 0;
}

} // namespace pierwick::x11
