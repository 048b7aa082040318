#pragma once
// What a Qt key event names for the shortcut recorder: the platform's virtual key code and the
// modifier keys held. Keys that produce no text have fixed codes; a key that types a character
// is found in the current keyboard layout (the key that gives that character without modifiers).

#include "Pierwick/core/ModifierKeys.h"

#include "Platform/KeyboardLayout.h"

#include <Qt>

#include <cstdint>
#include <optional>

namespace pierwick::ShortcutRecorderKeys {

// The virtual key code of `qtKey` (a Qt::Key), or none when the layout has no such key.
std::optional<platform::KeyCode> keyCode(int qtKey, platform::KeyboardLayout& layout);
// Control, Alt (Option), Shift and Meta (Command); keypad and other flags do not count.
ModifierKeys modifiers(Qt::KeyboardModifiers flags);
// A key that only changes the modifiers (Shift, Control, Caps Lock, …), pressed or released alone.
bool isModifierKey(int qtKey);

} // namespace pierwick::ShortcutRecorderKeys
