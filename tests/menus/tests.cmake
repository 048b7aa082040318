# The menus' and the first-run guide's models on virtual time.
pierwick_test(pierwick_menus_tests
  SOURCES
    menus/MenuItemsTest.cpp
    menus/OnboardingGuideTest.cpp
    menus/AgentConnectionsTest.cpp
  LIBS pierwick_base pierwick_sim)

# Their Qt widgets on the offscreen platform.
pierwick_test(pierwick_menus_widget_tests
  SOURCES
    menus/MenuWidgetsTest.cpp
    menus/PagesWidgetsTest.cpp
  LIBS pierwick_ui pierwick_sim pierwick_host_qt)
# The simulated desktop names members "signals" and "emit".
