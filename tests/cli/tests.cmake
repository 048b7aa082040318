pierwick_test(pierwick_cli_tests
  SOURCES cli/CommandLineTest.cpp
  LIBS pierwick_base pierwick_sim)

# The real executable in separate processes, with a D-Bus listener.
pierwick_test(pierwick_cli_process_tests
  SOURCES cli/CommandLineProcessTest.cpp
  LIBS pierwick_host pierwick_sim)
add_dependencies(pierwick_cli_process_tests Pierwick)
