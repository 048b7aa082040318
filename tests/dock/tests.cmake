# The Dock observer and the Dock previews' rules, on the simulated desktop and virtual time.
pierwick_test(pierwick_dock_preview_tests
  SOURCES
    dock/DockObserverTest.cpp
    dock/PreviewCoordinatorTest.cpp
    dock/PreviewShowSequenceTest.cpp
  LIBS pierwick_base pierwick_sim)

# Dock actions, now playing and the calendar, on the simulated desktop and virtual time.
pierwick_test(pierwick_dock_actions_tests
  SOURCES
    dock/NowPlayingServiceTest.cpp
    dock/CalendarServiceTest.cpp
    dock/DockActionsTest.cpp
    dock/WidgetModelsTest.cpp
  LIBS pierwick_base pierwick_sim)

# The Dock preview's placement and tile rules, its panel, view and tiles, on Qt's offscreen platform.
pierwick_test(pierwick_dock_panel_tests
  SOURCES
    dock/PreviewPanelTest.cpp
    dock/DockWidgetsTest.cpp
  LIBS pierwick_ui pierwick_sim)
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(pierwick_dock_panel_tests PRIVATE Qt6::Test)
