pierwick_test(pierwick_app_core_tests
  SOURCES app/AppCoreTest.cpp
  LIBS pierwick_base pierwick_sim)
