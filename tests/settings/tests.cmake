# The settings window's frame, its shared row controls and formatters, and the symbol drawings,
# on Qt's offscreen platform.
pierwick_test(pierwick_settings_tests
  SOURCES
    settings/ValueFormattersTest.cpp
    settings/SettingsViewTest.cpp
  LIBS pierwick_ui pierwick_sim)
target_compile_definitions(pierwick_settings_tests PRIVATE QT_NO_KEYWORDS)

# The pages' rules on virtual time.
pierwick_test(pierwick_settings_page_tests
  SOURCES
    settings/PageModelsTest.cpp
  LIBS pierwick_base pierwick_sim)
