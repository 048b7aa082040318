# The core's logic; Qt's own reader judges each row of the icon pictures' check too (Qt's GUI library,
# linked through the widgets, whose set of precompiled headers Qt programs share).
pierwick_test(pierwick_core_tests
  SOURCES
    core/SettingsRegistryTest.cpp
    core/PreferencesTest.cpp
    core/SmallTypesTest.cpp
    core/SettingsChangeTest.cpp
    core/ServicesTest.cpp
    core/PngFileTest.cpp
  LIBS pierwick_base pierwick_sim ZLIB::ZLIB Qt6::Widgets)
