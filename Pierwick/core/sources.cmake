list(APPEND PIERWICK_BASE_SOURCES
  core/Observable.cpp
  core/UserDefaults.cpp
  core/Logger.cpp
  core/ValueText.cpp
  core/ModifierKeys.cpp
  core/Preferences.cpp
  core/Services.cpp
  core/SettingsRegistry.cpp
  core/SettingsChange.cpp
  core/CommandLine.cpp
  core/AppPresence.cpp
)
