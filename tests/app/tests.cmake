pierwick_test(pierwick_app_core_tests
  SOURCES app/AppCoreTest.cpp app/FeatureControllerTest.cpp
  LIBS pierwick_base pierwick_sim)

# The whole app assembled on the simulated desktop, offscreen.
pierwick_test(pierwick_app_assembly_tests
  SOURCES app/AppAssemblyTest.cpp
  LIBS pierwick_ui pierwick_sim)

# The built app in separate processes, on the session bus.
pierwick_test(pierwick_app_process_tests
  SOURCES app/AppProcessTest.cpp
  LIBS pierwick_host)
add_dependencies(pierwick_app_process_tests Pierwick PierwickApp)
