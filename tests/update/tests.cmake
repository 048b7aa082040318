find_package(OpenSSL REQUIRED)
pierwick_test(update_tests
  SOURCES
    update/UpdateFeedTests.cpp
    update/UpdateKeyTests.cpp
    update/UpdateEngineTests.cpp
    update/UpdaterTests.cpp
  LIBS pierwick_update pierwick_sim OpenSSL::Crypto)
