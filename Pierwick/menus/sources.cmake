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

