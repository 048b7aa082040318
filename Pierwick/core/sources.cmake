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
list(APPEND PIERWICK_BASE_SOURCES
  core/AccessibilityMonitor.cpp
  core/EventTap.cpp
  core/LoginItem.cpp
  core/AppController.cpp
  core/AppDelegate.cpp
)
