# The pages' rules without Qt: the app icon, the page models, the AI-tool link installer and the
# About page's texts.
list(APPEND PIERWICK_BASE_SOURCES
  settings/SettingsServices.cpp
  settings/AppIcon.cpp
  settings/GeneralSettingsModel.cpp
  settings/DockSettingsModel.cpp
  settings/PermissionsModel.cpp
  settings/WindowSettingsModel.cpp
  settings/MenuBarSettingsModel.cpp
  settings/SkillHost.cpp
  settings/AgentConnections.cpp
  settings/AboutPage.cpp
)
# The settings window and its pages.
list(APPEND PIERWICK_APP_SOURCES
  settings/SettingsView.cpp
  settings/ValueFormatters.cpp
  settings/AccentPicker.cpp
  settings/AppIconPicker.cpp
  settings/PermissionsSection.cpp
  settings/GeneralSettings.cpp
  settings/DockSettings.cpp
  settings/ShortcutRecorderKeys.cpp
  settings/ShortcutRecorder.cpp
  settings/WindowSettings.cpp
  settings/MenuBarRow.cpp
  settings/MenuBarDropArea.cpp
  settings/MenuBarDropPanel.cpp
  settings/MenuBarDragPreview.cpp
  settings/MenuBarGroupList.cpp
  settings/MenuBarSettings.cpp
  settings/AISettingsView.cpp
  settings/AboutView.cpp
)
# The maker's web host is a setting of the build.
set_source_files_properties(settings/AboutPage.cpp PROPERTIES
  COMPILE_DEFINITIONS "PIERWICK_MAKER_HOST=\"${PIERWICK_MAKER_HOST}\"")
