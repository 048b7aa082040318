# The X11 backends on desktops of their own: Xvfb, openbox, xterm and xlogo, input through XTEST.
pierwick_test(pierwick_x11_tests
  SOURCES
    x11/XDesktop.cpp
    x11/X11ScreenLayoutTest.cpp
    x11/X11PortsTest.cpp
    x11/X11InputTest.cpp
  LIBS pierwick_x11 pierwick_sim
  LABELS x11)
