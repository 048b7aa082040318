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

# The request over this OS's HTTPS client, against local TLS servers (the certificate made by openssl).
pierwick_test(pierwick_feedback_server_tests
  SOURCES
    feedback/FeedbackServerTest.cpp
  LIBS pierwick_feedback pierwick_host pierwick_host_qt pierwick_sim pierwick_test_servers)
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(pierwick_feedback_server_tests PRIVATE Qt6::Network)
# Requests go through the app's network module, loaded as the app loads it.
target_compile_definitions(pierwick_feedback_server_tests PRIVATE PIERWICK_HTTP_MODULE="$<TARGET_FILE:PierwickHttp>")
add_dependencies(pierwick_feedback_server_tests PierwickHttp)

# Feedback where libcrypto can't be used: a libcrypto.so.3 that exports nothing comes first on the
# library path, so nothing can be signed.
add_library(pierwick_unusable_crypto SHARED feedback/EmptyLibrary.cpp)
set_target_properties(pierwick_unusable_crypto PROPERTIES
  OUTPUT_NAME crypto SOVERSION 3 LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/unusable-crypto
  DISABLE_PRECOMPILE_HEADERS ON)
pierwick_test(pierwick_feedback_without_crypto_tests
  SOURCES
    feedback/FeedbackWithoutCryptoTest.cpp
  LIBS pierwick_ui pierwick_sim
  ENVIRONMENT LD_LIBRARY_PATH=${CMAKE_CURRENT_BINARY_DIR}/unusable-crypto)
add_dependencies(pierwick_feedback_without_crypto_tests pierwick_unusable_crypto)
