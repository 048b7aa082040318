list(APPEND PIERWICK_BASE_SOURCES
  core/Observable.cpp
  core/UserDefaults.cpp
  core/Logger.cpp
  core/ValueText.cpp
  core/Utf8.cpp
  core/JsonDecoder.cpp
  core/ModifierKeys.cpp
  core/Preferences.cpp
  core/Services.cpp
  core/SettingsRegistry.cpp
  core/SettingsChange.cpp
  core/CommandLine.cpp
  core/AppPresence.cpp
  core/Coordinates.cpp
  core/AXUIElement.cpp
  core/ScreenRecordingPermission.cpp
  core/CalendarPermission.cpp
  core/Spaces.cpp
  core/WindowInfo.cpp
  core/ShareableContentCache.cpp
  core/WindowThumbnailer.cpp
  core/WindowFocus.cpp
  core/Hotkey.cpp
  core/HotkeyCenter.cpp
  core/Updater.cpp
  core/UpdateFeed.cpp
  core/UpdateText.cpp
)
# The update framework: reads the update feed and checks signatures with OpenSSL (the app only).
list(APPEND PIERWICK_UPDATE_SOURCES
  core/UpdateKey.cpp
  core/UpdateEngine.cpp
)
list(APPEND PIERWICK_BASE_SOURCES
  core/AccessibilityMonitor.cpp
  core/EventTap.cpp
  core/LoginItem.cpp
  core/AppController.cpp
  core/AppDelegate.cpp
)
# The update service's views and windows.
list(APPEND PIERWICK_APP_SOURCES
  core/CheckForUpdatesButton.cpp
  core/AutomaticUpdatesToggle.cpp
  core/UpdateWindow.cpp
)
# The application's scenes (its composition root, core/AppMain.cpp, is built by app.cmake).
list(APPEND PIERWICK_APP_SOURCES
  core/PierwickApp.cpp
  core/SettingsOpener.cpp
)
