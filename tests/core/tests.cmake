pierwick_test(pierwick_core_tests
  SOURCES
    core/SettingsRegistryTest.cpp
    core/PreferencesTest.cpp
    core/CommandLineTest.cpp
    core/SmallTypesTest.cpp
  LIBS pierwick_base pierwick_sim)
