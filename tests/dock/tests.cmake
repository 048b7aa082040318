# The Dock observer and the Dock previews' rules, on the simulated desktop and virtual time.
pierwick_test(pierwick_dock_preview_tests
  SOURCES
    dock/DockObserverTest.cpp
  LIBS pierwick_base pierwick_sim)
