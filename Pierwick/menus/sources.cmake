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

# The AI-tool link installer and the About page's texts.
list(APPEND PIERWICK_BASE_SOURCES
  menus/SkillHost.cpp
  menus/AgentConnections.cpp
  menus/FeedbackService.cpp
  menus/AboutPage.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  menus/AISettingsView.cpp
  menus/AboutView.cpp
)
