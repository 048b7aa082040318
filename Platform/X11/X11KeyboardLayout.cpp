#include "X11KeyboardLayout.h"

#include "Platform/Utf8.h"

namespace pierwick::x11 {

bool X11KeyboardLayout::hasUnicodeLayout() {
    auto l = x_.lock();
    return keymap_.hasKeymap();
}

int X11KeyboardLayout::translateKey(platform::KeyCode key, std::uint16_t, std::uint32_t,
                                    std::size_t maxLength, std::u16string& text) {
    auto l = x_.lock();
    const auto keycodes = keymap_.keycodes(X11Keymap::keysym(key));
    if (keycodes.empty()) return kParamErr;
    auto typed = keymap_.text(keycodes.front());
    if (!typed) return kParamErr;
    text = platform::Utf8::toUtf16(*typed);
    if (text.size() > maxLength) text.resize(maxLength);
    return 0;
}

} // namespace pierwick::x11
