pierwick_test(pierwick_core_tests
  SOURCES
    core/SettingsRegistryTest.cpp
    core/PreferencesTest.cpp
    core/SmallTypesTest.cpp
    core/SettingsChangeTest.cpp
    core/ServicesTest.cpp
    core/PngFileTest.cpp
  LIBS pierwick_base pierwick_sim ZLIB::ZLIB)
