# Feedback: what the settings window asks of it, the signed request and the App Attest client
# (libcrypto, loaded on first use) in a library of their own that only the app links, and the window.
list(APPEND PIERWICK_BASE_SOURCES
  feedback/FeedbackService.cpp
)
list(APPEND PIERWICK_FEEDBACK_SOURCES
  feedback/FeedbackCrypto.cpp
  feedback/FeedbackJson.cpp
  feedback/FeedbackText.cpp
  feedback/FeedbackError.cpp
  feedback/AppAttestClient.cpp
  feedback/FeedbackRequest.cpp
  feedback/FeedbackForm.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  feedback/FeedbackView.cpp
)
