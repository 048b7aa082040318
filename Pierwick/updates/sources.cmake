# The update service.
list(APPEND PIERWICK_BASE_SOURCES
  updates/UpdateServices.cpp
  updates/Updater.cpp
  updates/UpdateFeed.cpp
  updates/UpdateText.cpp
)
# The update framework: reads the update feed and checks signatures with OpenSSL (the app only).
list(APPEND PIERWICK_UPDATE_SOURCES
  updates/UpdateKey.cpp
  updates/UpdateEngine.cpp
)
# The update service's views and windows.
list(APPEND PIERWICK_APP_SOURCES
  updates/CheckForUpdatesButton.cpp
  updates/AutomaticUpdatesToggle.cpp
  updates/UpdateWindow.cpp
)
