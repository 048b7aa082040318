# The feedback request, the App Attest client and the feedback form on virtual time.
pierwick_test(pierwick_feedback_tests
  SOURCES
    feedback/FeedbackRequestTest.cpp
    feedback/FeedbackFormTest.cpp
  LIBS pierwick_feedback pierwick_sim)

# The feedback window on the offscreen platform.
pierwick_test(pierwick_feedback_widget_tests
  SOURCES
    feedback/FeedbackViewTest.cpp
  LIBS pierwick_ui pierwick_sim)
target_compile_definitions(pierwick_feedback_widget_tests PRIVATE QT_NO_KEYWORDS)
