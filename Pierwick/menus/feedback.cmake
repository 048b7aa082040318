# Feedback: the signed request and the App Attest client (libcrypto, loaded on first use), a library of
# their own that only the app links; the window is in pierwick_ui.
add_library(pierwick_feedback STATIC
  menus/FeedbackCrypto.cpp
  menus/FeedbackJson.cpp
  menus/FeedbackText.cpp
  menus/FeedbackError.cpp
  menus/AppAttestClient.cpp
  menus/FeedbackRequest.cpp
  menus/FeedbackForm.cpp
)
target_link_libraries(pierwick_feedback PUBLIC pierwick_base)
list(APPEND PIERWICK_APP_SOURCES menus/FeedbackView.cpp)
