# Other applications' windows, their pictures, the permissions around them and hot keys.
pierwick_test(pierwick_window_access_tests
  SOURCES
    access/AXUIElementTest.cpp
    access/WindowRecordsTest.cpp
    access/WindowPicturesTest.cpp
    access/PermissionsTest.cpp
    access/HotkeyTest.cpp
  LIBS pierwick_base pierwick_sim)
