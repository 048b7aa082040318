# Other applications' windows: Accessibility helpers, coordinates, window records and pictures,
# focus, Spaces, hot keys and the permission models.
list(APPEND PIERWICK_BASE_SOURCES
  access/AccessServices.cpp
  access/Coordinates.cpp
  access/AXUIElement.cpp
  access/Spaces.cpp
  access/WindowInfo.cpp
  access/WindowFocus.cpp
  access/ShareableContentCache.cpp
  access/WindowThumbnailer.cpp
  access/Hotkey.cpp
  access/HotkeyCenter.cpp
  access/AccessibilityMonitor.cpp
  access/ScreenRecordingPermission.cpp
  access/CalendarPermission.cpp
)
