pierwick_test(pierwick_helper_tests
  SOURCES helper/CrashRecoveryHelperTest.cpp
  LIBS pierwick_helper_logic pierwick_sim)

# The helper as a real process, with a stand-in app in a test bundle.
add_executable(pierwick_helper_standin_app helper/StandInApp.cpp)
target_link_libraries(pierwick_helper_standin_app PRIVATE pierwick_host)
pierwick_test(pierwick_helper_process_tests
  SOURCES helper/HelperProcessTest.cpp
  LIBS pierwick_host)
target_compile_definitions(pierwick_helper_process_tests PRIVATE
  PIERWICK_STANDIN_APP="$<TARGET_FILE:pierwick_helper_standin_app>")
add_dependencies(pierwick_helper_process_tests PierwickHelper Pierwick PierwickApp pierwick_helper_standin_app)

# The launchd stand-in, and the login item's and agent's autostart entries run by real readers.
pierwick_test(pierwick_launchd_tests
  SOURCES helper/LaunchdTest.cpp helper/AutostartTest.cpp
  LIBS pierwick_host)
target_compile_definitions(pierwick_launchd_tests PRIVATE
  PIERWICK_STANDIN_APP="$<TARGET_FILE:pierwick_helper_standin_app>")
add_dependencies(pierwick_launchd_tests pierwick_launchctl pierwick_helper_standin_app)
