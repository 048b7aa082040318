pierwick_test(pierwick_docktile_tests
  SOURCES docktile/DockTilePlugInTest.cpp docktile/SimDockLoadTest.cpp
  LIBS pierwick_docktile_logic pierwick_sim pierwick_host ZLIB::ZLIB)
add_dependencies(pierwick_docktile_tests PierwickDockTile Pierwick pierwick_app_icons)
