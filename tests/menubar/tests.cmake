# Menu-bar management against the simulated desktop's Control Center and menu bar, on virtual time.
pierwick_test(pierwick_menubar_tests
  SOURCES
    menubar/MenuBarSwitchesTest.cpp
    menubar/MenuBarLayoutTest.cpp
    menubar/MenuBarHiderTest.cpp
    menubar/MenuBarPresenceTest.cpp
    menubar/MenuBarOrderTest.cpp
    menubar/MenuBarAccessTest.cpp
  LIBS pierwick_base pierwick_sim)
