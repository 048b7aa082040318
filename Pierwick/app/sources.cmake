# The running app: launch sequence, feature controller and its event tap.
list(APPEND PIERWICK_BASE_SOURCES
  app/SharedServices.cpp
  app/EventTap.cpp
  app/AppController.cpp
  app/AppDelegate.cpp
)
# The application's scenes and the assembly of its features (its composition root, app/AppMain.cpp
# with app/AppDesktop.cpp and app/HeldLog.cpp, is built by app.cmake).
list(APPEND PIERWICK_APP_SOURCES
  app/AppFeatures.cpp
  app/PierwickApp.cpp
  app/SettingsOpener.cpp
)
