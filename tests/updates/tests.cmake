find_package(OpenSSL REQUIRED)
pierwick_test(update_tests
  SOURCES
    updates/UpdateFeedTests.cpp
    updates/UpdateKeyTests.cpp
    updates/UpdateEngineTests.cpp
    updates/UpdaterTests.cpp
  LIBS pierwick_update pierwick_sim OpenSSL::Crypto)

# The update views, the update window and HTTP over Qt. The views are compiled in directly: the app
# library is a module loaded at start, not one to link tests against.
find_package(Qt6 REQUIRED COMPONENTS Widgets Network)
pierwick_test(update_qt_tests
  SOURCES
    updates/UpdateQtTests.cpp
    ${PROJECT_SOURCE_DIR}/Pierwick/updates/CheckForUpdatesButton.cpp
    ${PROJECT_SOURCE_DIR}/Pierwick/updates/AutomaticUpdatesToggle.cpp
    ${PROJECT_SOURCE_DIR}/Pierwick/updates/UpdateWindow.cpp
  LIBS pierwick_update pierwick_host_qt pierwick_sim OpenSSL::Crypto Qt6::Widgets Qt6::Network)
# The simulated desktop names members "signals" and "emit".
target_compile_definitions(update_qt_tests PRIVATE QT_NO_KEYWORDS)
