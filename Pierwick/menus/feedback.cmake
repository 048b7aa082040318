# Feedback: the signed request and the App Attest client need OpenSSL, so they are a library of their
# own that only the app links (the command line never loads libcrypto); the window is in pierwick_ui.
add_library(pierwick_feedback STATIC
  menus/FeedbackCrypto.cpp
  menus/FeedbackJson.cpp
  menus/FeedbackText.cpp
  menus/FeedbackError.cpp
  menus/AppAttestClient.cpp
  menus/FeedbackRequest.cpp
  menus/FeedbackForm.cpp
)
target_link_libraries(pierwick_feedback PUBLIC pierwick_base PRIVATE OpenSSL::Crypto)
list(APPEND PIERWICK_APP_SOURCES menus/FeedbackView.cpp)
