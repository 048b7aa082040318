# The Dock observer and the Dock previews' rules, on the simulated desktop and virtual time.
pierwick_test(pierwick_dock_preview_tests
  SOURCES
    dock/DockObserverTest.cpp
    dock/PreviewCoordinatorTest.cpp
  LIBS pierwick_base pierwick_sim)

# Dock actions, now playing and the calendar, on the simulated desktop and virtual time.
pierwick_test(pierwick_dock_actions_tests
  SOURCES
    dock/NowPlayingServiceTest.cpp
    dock/CalendarServiceTest.cpp
    dock/DockActionsTest.cpp
    dock/WidgetModelsTest.cpp
  LIBS pierwick_base pierwick_sim)
