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
  SOURCES app/AppProcessTest.cpp
  LIBS pierwick_host)
add_dependencies(pierwick_app_process_tests Pierwick PierwickApp)

# The built app started twice on a desktop of the test's own (Xvfb, openbox), Qt on xcb.
pierwick_test(pierwick_app_desktop_tests
  SOURCES app/AppReopenTest.cpp
  LIBS pierwick_host pierwick_test_desktop
  LABELS x11)
add_dependencies(pierwick_app_desktop_tests Pierwick PierwickApp)
