pierwick_test(pierwick_platform_tests
  SOURCES
    platform/PropertyListTest.cpp
    platform/HostDefaultsTest.cpp
    platform/HostLogTest.cpp
    platform/DBusNotificationsTest.cpp
    platform/VirtualMainLoopTest.cpp
    platform/MainLoopWatchTest.cpp
  LIBS pierwick_host pierwick_sim pierwick_base)
