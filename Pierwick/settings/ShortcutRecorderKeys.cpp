#include "ShortcutRecorderKeys.h"

#include <QChar>
#include <QString>

#include <array>
#include <utility>

namespace pierwick::ShortcutRecorderKeys {

namespace {

using platform::KeyCode;

// Keys whose code does not depend on the layout.
constexpr std::array<std::pair<int, KeyCode>, 31> kFixed = {{
    {Qt::Key_Return, KeyCode::returnKey},
    {Qt::Key_Enter, KeyCode::keypadEnter},
    {Qt::Key_Tab, KeyCode::tab},
    {Qt::Key_Backtab, KeyCode::tab},
    {Qt::Key_Space, KeyCode::space},
    {Qt::Key_Backspace, KeyCode::deleteKey},
    {Qt::Key_Escape, KeyCode::escape},
    {Qt::Key_Delete, KeyCode::forwardDelete},
    {Qt::Key_Help, KeyCode::help},
    {Qt::Key_Home, KeyCode::home},
    {Qt::Key_PageUp, KeyCode::pageUp},
    {Qt::Key_End, KeyCode::end},
    {Qt::Key_PageDown, KeyCode::pageDown},
    {Qt::Key_Left, KeyCode::leftArrow},
    {Qt::Key_Right, KeyCode::rightArrow},
    {Qt::Key_Down, KeyCode::downArrow},
    {Qt::Key_Up, KeyCode::upArrow},
    {Qt::Key_F1, KeyCode::f1},
    {Qt::Key_F2, KeyCode::f2},
    {Qt::Key_F3, KeyCode::f3},
    {Qt::Key_F4, KeyCode::f4},
    {Qt::Key_F5, KeyCode::f5},
    {Qt::Key_F6, KeyCode::f6},
    {Qt::Key_F7, KeyCode::f7},
    {Qt::Key_F8, KeyCode::f8},
    {Qt::Key_F9, KeyCode::f9},
    {Qt::Key_F10, KeyCode::f10},
    {Qt::Key_F11, KeyCode::f11},
    {Qt::Key_F12, KeyCode::f12},
    {Qt::Key_F13, KeyCode::f13},
    {Qt::Key_F14, KeyCode::f14},
}};

// The highest virtual key code a layout is asked about.
constexpr std::uint16_t kLastKeyCode = 127;
// Shift in a layout's modifier state (the Carbon mask shifted right by 8).
constexpr std::uint32_t kShiftState = 0x02;

} // namespace

std::optional<KeyCode> keyCode(int qtKey, platform::KeyboardLayout& layout) {
    for (const auto& [key, code] : kFixed)
        if (key == qtKey) return code;
    // Other keys above the Unicode range (media keys, modifiers) have no code of their own here.
    if (qtKey <= 0 || qtKey > 0x10FFFF) return std::nullopt;
    if (!layout.hasUnicodeLayout()) return std::nullopt;
    // Qt names a letter key by its capital, and a shifted key by what it types with Shift ("!" for
    // Shift-1): look for the key that types it, without modifiers first, then with Shift.
    const char32_t character = static_cast<char32_t>(qtKey);
    const QString wanted = QString::fromUcs4(&character, 1).toUpper();
    for (std::uint32_t state : {0u, kShiftState})
        for (std::uint16_t code = 0; code <= kLastKeyCode; ++code) {
            std::u16string text;
            if (layout.translateKey(KeyCode{code}, platform::KeyboardLayout::keyActionDisplay, state, 4,
                                    text) != 0)
                continue;
            if (text.empty()) continue;
            if (QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUpper() == wanted)
                return KeyCode{code};
        }
    return std::nullopt;
}

ModifierKeys modifiers(Qt::KeyboardModifiers flags) {
    ModifierKeys keys;
    if (flags & Qt::ControlModifier) keys.insert(ModifierKeys::control);
    if (flags & Qt::AltModifier) keys.insert(ModifierKeys::option);
    if (flags & Qt::ShiftModifier) keys.insert(ModifierKeys::shift);
    if (flags & Qt::MetaModifier) keys.insert(ModifierKeys::command);
    return keys;
}

bool isModifierKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace pierwick::ShortcutRecorderKeys
