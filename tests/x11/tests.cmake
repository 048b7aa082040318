# The X11 backends on desktops of their own: Xvfb, openbox, xterm and xlogo, input through XTEST.
pierwick_test(pierwick_x11_tests
  SOURCES
    x11/X11ScreenLayoutTest.cpp
    x11/X11FrameGeometryTest.cpp
    x11/X11PortsTest.cpp
    x11/X11InputTest.cpp
    x11/X11AppProcessTest.cpp
    x11/X11LateAnswerTest.cpp
  LIBS pierwick_x11 pierwick_sim pierwick_test_desktop
  LABELS x11)
# The built app on the desktop.
add_dependencies(pierwick_x11_tests Pierwick PierwickApp)

# The window features as the app assembles them, on the X11 backends, with Qt on the same display.
pierwick_test(pierwick_x11_feature_tests
  SOURCES
    x11/X11WindowFeaturesTest.cpp
  LIBS pierwick_ui pierwick_sim pierwick_x11 pierwick_test_desktop
  LABELS x11)

# The snap overlay's window on a real X server, one ctest entry per window manager: openbox composites
# nothing, xfwm4 with its compositor blends.
pkg_check_modules(XCB_SHAPE REQUIRED IMPORTED_TARGET xcb-shape)
pierwick_test(pierwick_x11_overlay_tests
  SOURCES
    x11/X11SnapOverlayTest.cpp
  LIBS pierwick_ui pierwick_sim pierwick_x11 pierwick_test_desktop PkgConfig::XCB_SHAPE
  OWN_ENTRIES)
foreach(manager openbox xfwm4-compositor)
  add_test(NAME SnapOverlay.${manager} COMMAND pierwick_x11_overlay_tests)
  set_tests_properties(SnapOverlay.${manager} PROPERTIES
    ENVIRONMENT "PIERWICK_WM=${manager}" LABELS x11 TIMEOUT 120)
endforeach()

# The settings window's shortcut recorder with Qt on a desktop of its own, whose keyboard layout the
# tests change.
pierwick_test(pierwick_x11_recorder_tests
  SOURCES
    x11/X11ShortcutRecorderTest.cpp
  LIBS pierwick_ui pierwick_sim pierwick_x11 pierwick_test_desktop
  LABELS x11)

# A Qt window of our own for the window matrix: resizable, fixed-size or a dialog.
add_executable(pierwick_x11_test_window x11/TestWindow.cpp)
target_link_libraries(pierwick_x11_test_window PRIVATE Qt6::Widgets)

# The window features on each real window manager, one ctest entry (one manager session) each, so
# ctest spreads them. PIERWICK_WM_MATRIX_REPORT=1 prints the measured matrix without failing.
pierwick_test(pierwick_wm_matrix_tests
  SOURCES
    x11/WindowMatrixTest.cpp
    x11/WindowMatrix.cpp
  LIBS pierwick_ui pierwick_sim pierwick_x11 pierwick_test_desktop
  OWN_ENTRIES)
target_compile_definitions(pierwick_wm_matrix_tests PRIVATE
  PIERWICK_TEST_WINDOW="$<TARGET_FILE:pierwick_x11_test_window>")
add_dependencies(pierwick_wm_matrix_tests pierwick_x11_test_window)
foreach(manager openbox fluxbox icewm xfwm4 xfwm4-compositor metacity)
  add_test(NAME WindowMatrix.${manager} COMMAND pierwick_wm_matrix_tests)
  set_tests_properties(WindowMatrix.${manager} PROPERTIES
    ENVIRONMENT "PIERWICK_WM=${manager}" LABELS "wm-matrix;x11" TIMEOUT 900)
endforeach()
