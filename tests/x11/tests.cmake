# The X11 backends on desktops of their own: Xvfb, openbox, xterm and xlogo, input through XTEST.
pierwick_test(pierwick_x11_tests
  SOURCES
    x11/X11ScreenLayoutTest.cpp
    x11/X11FrameGeometryTest.cpp
    x11/X11PortsTest.cpp
    x11/X11InputTest.cpp
    x11/X11AppProcessTest.cpp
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
