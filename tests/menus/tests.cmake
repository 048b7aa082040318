# The menus' rows on virtual time.
pierwick_test(pierwick_menus_tests
  SOURCES
    menus/MenuItemsTest.cpp
  LIBS pierwick_base pierwick_sim)

# The status menu as this OS's status bar draws it, on the offscreen platform.
pierwick_test(pierwick_menus_widget_tests
  SOURCES
    menus/MenuWidgetsTest.cpp
  LIBS pierwick_ui pierwick_sim pierwick_host_qt)
