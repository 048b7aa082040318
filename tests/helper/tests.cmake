pierwick_test(pierwick_helper_tests
  SOURCES helper/CrashRecoveryHelperTest.cpp
  LIBS pierwick_helper_logic pierwick_sim)
