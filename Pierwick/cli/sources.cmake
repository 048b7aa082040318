# The command line (the entry, cli/main.cpp, is the Pierwick executable's only source).
list(APPEND PIERWICK_BASE_SOURCES
  cli/CommandLine.cpp
  cli/TextOutput.cpp
)
