# The settings window's frame, its shared row controls and formatters, and the symbol drawings,
# on Qt's offscreen platform.
pierwick_test(pierwick_settings_tests
  SOURCES
    settings/ValueFormattersTest.cpp
    settings/SettingsViewTest.cpp
    settings/ShortcutRecorderTest.cpp
    settings/MenuBarSettingsTest.cpp
    settings/SettingsPagesTest.cpp
    settings/SystemSettingsButtonsTest.cpp
    settings/AIPageTest.cpp
    settings/SettingDefinitionsTest.cpp
    settings/PagesWidgetsTest.cpp
    settings/WrappingLabelTest.cpp
  LIBS pierwick_ui pierwick_sim pierwick_host pierwick_host_qt)
# Key presses and clicks that go through Qt's shortcut handling, as a user's would.
find_package(Qt6 REQUIRED COMPONENTS Test DBus)
target_link_libraries(pierwick_settings_tests PRIVATE Qt6::Test Qt6::DBus)

# The pages' rules on virtual time, and the AI page's links in a temporary home.
pierwick_test(pierwick_settings_page_tests
  SOURCES
    settings/PageModelsTest.cpp
    settings/WindowSettingsModelTest.cpp
    settings/MenuBarSettingsModelTest.cpp
    settings/AppearanceTest.cpp
    settings/AgentConnectionsTest.cpp
  LIBS pierwick_base pierwick_sim pierwick_host ZLIB::ZLIB)
