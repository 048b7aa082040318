pierwick_test(pierwick_platform_tests
  SOURCES
    platform/PropertyListTest.cpp
    platform/Utf8Test.cpp
    platform/HostDefaultsTest.cpp
    platform/HostLogTest.cpp
    platform/DBusNotificationsTest.cpp
    platform/BusSignalSenderTest.cpp
    platform/VirtualMainLoopTest.cpp
    platform/MainLoopWatchTest.cpp
    platform/HostWorkspaceTest.cpp
    platform/HostProcessesTest.cpp
    platform/FolderChangesTest.cpp
  LIBS pierwick_host pierwick_sim pierwick_base PkgConfig::DBUS)

# Answers that other threads hand to a main loop after the loop is gone, under AddressSanitizer. The
# program compiles the loops and the code it exercises itself, with the sanitizer, so a use after
# free is reported; it links none of the uninstrumented libraries.
pierwick_test(pierwick_loop_lifetime_tests
  SOURCES
    platform/LoopLifetimeTest.cpp
    ${PROJECT_SOURCE_DIR}/Platform/Value.cpp
    ${PROJECT_SOURCE_DIR}/Platform/LoopWatches.cpp
    ${PROJECT_SOURCE_DIR}/Platform/Sim/VirtualMainLoop.cpp
    ${PROJECT_SOURCE_DIR}/Platform/Host/HostMainLoop.cpp
    ${PROJECT_SOURCE_DIR}/Pierwick/dock/ScriptRunner.cpp)
target_compile_options(pierwick_loop_lifetime_tests PRIVATE -fsanitize=address -fno-omit-frame-pointer)
# Its own flags: it builds without the precompiled headers the other test programs share.
set_target_properties(pierwick_loop_lifetime_tests PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
target_link_options(pierwick_loop_lifetime_tests PRIVATE -fsanitize=address)

# Reading HTTP responses as they arrive (the app's HTTP client). One small file, without Qt of its
# own: it builds without the precompiled headers the other programs share.
pierwick_test(pierwick_http_reader_tests
  SOURCES platform/HttpResponseReaderTest.cpp
  LIBS pierwick_http_qt ZLIB::ZLIB)
set_target_properties(pierwick_http_reader_tests PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
