list(APPEND PIERWICK_BASE_SOURCES
  settings/AccentChoice.cpp
  settings/AppIconOption.cpp
  settings/AppIconChoice.cpp
  settings/Accent.cpp
  settings/AppIcon.cpp
  settings/PngFile.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  settings/AppAccentTint.cpp
)
# The settings window's frame, its shared row controls and the system symbols.
list(APPEND PIERWICK_APP_SOURCES
  settings/SettingsView.cpp
  settings/ValueSlider.cpp
  settings/Caption.cpp
  settings/ValueFormatters.cpp
  settings/SystemSymbol.cpp
)
# The pages' rules without Qt.
list(APPEND PIERWICK_BASE_SOURCES
  settings/GeneralSettingsModel.cpp
  settings/DockSettingsModel.cpp
  settings/PermissionsModel.cpp
  settings/WindowSettingsModel.cpp
  settings/MenuBarSettingsModel.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  settings/SettingsForm.cpp
  settings/AccentPicker.cpp
  settings/AppIconPicker.cpp
  settings/PermissionsSection.cpp
  settings/GeneralSettings.cpp
  settings/DockSettings.cpp
  settings/ShortcutRecorderKeys.cpp
  settings/ShortcutRecorder.cpp
  settings/WindowSettings.cpp
  settings/MenuBarDropArea.cpp
  settings/MenuBarDragPreview.cpp
  settings/MenuBarRow.cpp
  settings/MenuBarGroupList.cpp
  settings/MenuBarSettings.cpp
)
