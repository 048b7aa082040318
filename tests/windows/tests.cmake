# Snapping, zones, shortcuts, modifier-drag, the window animator and the system's tiling switches.
pierwick_test(pierwick_windows_tests
  SOURCES
    windows/SnapZoneTest.cpp
    windows/WindowAnimatorTest.cpp
    windows/SnapControllerTest.cpp
    windows/SnapShortcutsTest.cpp
    windows/ModifierDragTest.cpp
    windows/SystemTilingTest.cpp
  LIBS pierwick_base pierwick_sim)
