# The first-run guide's page flow on virtual time.
pierwick_test(pierwick_guide_tests
  SOURCES
    guide/OnboardingGuideTest.cpp
  LIBS pierwick_base pierwick_sim)

# Its window on the offscreen platform.
pierwick_test(pierwick_guide_widget_tests
  SOURCES
    guide/GuideWidgetsTest.cpp
  LIBS pierwick_ui pierwick_sim)
