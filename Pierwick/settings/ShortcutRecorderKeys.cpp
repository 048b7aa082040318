#include "ShortcutRecorderKeys.h"

#include <QChar>
#include <QString>

#include <array>
#include <utility>

namespace pierwick::ShortcutRecorderKeys {

namespace {

// Keys whose code does not depend on the layout.
constexpr std::array<std::pair<int, std::uint32_t>, 31> kFixed = {{
    {Qt::Key_Return, 36},   {Qt::Key_Enter, 76},     {Qt::Key_Tab, 48},       {Qt::Key_Backtab, 48},
    {Qt::Key_Space, 49},    {Qt::Key_Backspace, 51}, {Qt::Key_Escape, kEscape}, {Qt::Key_Delete, 117},
    {Qt::Key_Help, 114},    {Qt::Key_Home, 115},     {Qt::Key_PageUp, 116},   {Qt::Key_End, 119},
    {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},    {Qt::Key_Right, 124},    {Qt::Key_Down, 125},
    {Qt::Key_Up, 126},      {Qt::Key_F1, 122},       {Qt::Key_F2, 120},       {Qt::Key_F3, 99},
    {Qt::Key_F4, 118},      {Qt::Key_F5, 96},        {Qt::Key_F6, 97},        {Qt::Key_F7, 98},
    {Qt::Key_F8, 100},      {Qt::Key_F9, 101},       {Qt::Key_F10, 109},      {Qt::Key_F11, 103},
    {Qt::Key_F12, 111},     {Qt::Key_F13, 105},      {Qt::Key_F14, 107},
}};

// The highest virtual key code a layout is asked about.
constexpr std::uint16_t kLastKeyCode = 127;
// Shift in a layout's modifier state (the Carbon mask shifted right by 8).
constexpr std::uint32_t kShiftState = 0x02;

} // namespace

std::optional<std::uint32_t> keyCode(int qtKey, platform::KeyboardLayout& layout) {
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
            if (layout.translateKey(code, platform::KeyboardLayout::keyActionDisplay, state, 4, text) != 0) continue;
            if (text.empty()) continue;
            if (QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUpper() == wanted) return code;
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
