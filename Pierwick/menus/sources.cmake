# The app's menus and the first-run guide: their models without Qt, and their Qt widgets.
list(APPEND PIERWICK_BASE_SOURCES
  menus/MenuItems.cpp
  menus/MenuContent.cpp
  menus/OnboardingGuide.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  menus/StatusMenu.cpp
  menus/OnboardingView.cpp
  menus/OnboardingWindowController.cpp
)

# The settings window's and the menus' widgets as a static library of their own, for their widget
# tests and the screenshot tool; the app library compiles the same sources.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(pierwick_ui STATIC
  settings/SettingsView.cpp
  settings/ValueSlider.cpp
  settings/Caption.cpp
  settings/ValueFormatters.cpp
  settings/SystemSymbol.cpp
  settings/AppAccentTint.cpp
  menus/StatusMenu.cpp
  menus/OnboardingView.cpp
  menus/OnboardingWindowController.cpp
)
target_link_libraries(pierwick_ui PUBLIC pierwick_base Qt6::Widgets)
