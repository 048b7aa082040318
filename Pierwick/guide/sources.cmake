# The first-run guide: its page flow without Qt, and its window.
list(APPEND PIERWICK_BASE_SOURCES
  guide/OnboardingGuide.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  guide/OnboardingView.cpp
  guide/OnboardingWindowController.cpp
)
