#pragma once
// Instructions a whole process executes, counted by callgrind: the dynamic loader, libc's start-up and
// everything up to the exit, children not followed. Unlike wall time, the count does not move with the
// machine's load, so a few runs give the figure.

#include "BenchProcess.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace pierwick::bench {

// The valgrind program on the path; empty when it is not installed.
inline std::string valgrindProgram() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/valgrind").c_str(), X_OK) == 0)
            return folder + "/valgrind";
    return {};
}

// The instructions `argv` executes, with callgrind's record written to `record`; negative when valgrind
// is missing or the run failed.
inline double instructionCount(const std::vector<std::string>& argv, const fs::path& record) {
    static const std::string valgrind = valgrindProgram();
    if (valgrind.empty()) return -1;
    std::vector<std::string> command = {valgrind, "--tool=callgrind", "--trace-children=no",
                                        "--callgrind-out-file=" + record.string()};
    command.insert(command.end(), argv.begin(), argv.end());
    fs::remove(record);
    if (runMs(command) < 0) return -1;
    std::istringstream lines(slurp(record));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("summary: ", 0) == 0) return std::atof(line.c_str() + 9);
    return -1;
}

inline void printInstructions(const char* a, const char* b, const Paired& p, int rounds, const char* goal) {
    std::printf(
        "  %-44s %10.0f instructions\n  %-44s %10.0f instructions\n  ratio %.2f (goal %s; medians of %d "
        "interleaved pairs under callgrind)\n",
        a, p.a, b, p.b, p.ratio(), goal, rounds);
}

} // namespace pierwick::bench
