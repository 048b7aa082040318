pierwick_test(pierwick_app_core_tests
  SOURCES app/AppCoreTest.cpp app/FeatureControllerTest.cpp
  LIBS pierwick_base pierwick_sim)

# The whole app assembled on the simulated desktop, offscreen.
pierwick_test(pierwick_app_assembly_tests
  SOURCES app/AppAssemblyTest.cpp app/AppScenesTest.cpp
  LIBS pierwick_ui pierwick_sim pierwick_host_qt)
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(pierwick_app_assembly_tests PRIVATE Qt6::Test)

# The built app in separate processes, on the session bus.
pierwick_test(pierwick_app_process_tests
  SOURCES app/AppProcessTest.cpp app/AppBusProcessTest.cpp
  LIBS pierwick_host)
add_dependencies(pierwick_app_process_tests Pierwick PierwickApp)

# The built app on a desktop of the test's own (Xvfb, openbox), Qt on xcb: started twice, and its icon.
pierwick_test(pierwick_app_desktop_tests
  SOURCES app/AppReopenTest.cpp app/AppIconDesktopTest.cpp
  LIBS pierwick_host pierwick_test_desktop
  LABELS x11)
# Qt reads the icon pictures as the app hands them to the window manager (the widgets, for the
# precompiled headers the Qt test programs share).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
target_link_libraries(pierwick_app_desktop_tests PRIVATE Qt6::Widgets)
add_dependencies(pierwick_app_desktop_tests Pierwick PierwickApp)
