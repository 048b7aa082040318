# The app's menus, the first-run guide and feedback: their models without Qt, and their Qt widgets.
list(APPEND PIERWICK_BASE_SOURCES
  menus/MenuItems.cpp
  menus/MenuContent.cpp
  menus/OnboardingGuide.cpp
  menus/FeedbackService.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  menus/OnboardingView.cpp
  menus/OnboardingWindowController.cpp
)
