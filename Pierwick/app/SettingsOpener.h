#pragma once
// Opens the settings window from code, through the application menu's item with the "," shortcut.

namespace pierwick::SettingsOpener {

void open();

} // namespace pierwick::SettingsOpener
