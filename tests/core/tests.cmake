pierwick_test(pierwick_core_tests
  SOURCES
    core/SettingsRegistryTest.cpp
    core/PreferencesTest.cpp
    core/CommandLineTest.cpp
    core/SmallTypesTest.cpp
    core/SettingsChangeTest.cpp
  LIBS pierwick_base pierwick_sim)

# Other applications' windows, their pictures, the permissions around them and hot keys.
pierwick_test(pierwick_window_access_tests
  SOURCES
    core/AXUIElementTest.cpp
    core/WindowRecordsTest.cpp
    core/WindowPicturesTest.cpp
    core/PermissionsTest.cpp
    core/HotkeyTest.cpp
  LIBS pierwick_base pierwick_sim)

# The real executable in separate processes, with a D-Bus listener.
pierwick_test(pierwick_cli_process_tests
  SOURCES core/CommandLineProcessTest.cpp
  LIBS pierwick_host pierwick_sim)
add_dependencies(pierwick_cli_process_tests Pierwick)
