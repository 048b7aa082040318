find_package(OpenSSL REQUIRED)
pierwick_test(update_tests
  SOURCES
    updates/UpdateFeedTests.cpp
    updates/UpdateKeyTests.cpp
    updates/UpdateEngineTests.cpp
    updates/UpdaterTests.cpp
  LIBS pierwick_update pierwick_sim OpenSSL::Crypto)

# The update views, the update window and HTTP over Qt.
find_package(Qt6 REQUIRED COMPONENTS Widgets Network)
pierwick_test(update_qt_tests
  SOURCES updates/UpdateQtTests.cpp
  LIBS pierwick_ui pierwick_host_qt pierwick_http_qt pierwick_sim pierwick_test_servers OpenSSL::Crypto Qt6::Network
       ZLIB::ZLIB)
