#pragma once
// Which processes run a program, which one launchd holds for an agent, and whether any process runs
// with an argument: what the launchd tests look at once launchctl or a registration has answered,
// when every start it made has already happened.

#include "Platform/Host/HostProcesses.h"
#include "support/FileReading.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pierwick::test {

// The processes whose executable is `program`.
inline std::vector<int> instancesOf(const std::filesystem::path& program) {
    const std::string path = std::filesystem::canonical(program).string();
    std::vector<int> out;
    for (const auto& p : host::HostProcesses().list())
        if (p.executablePath == path) out.push_back(p.pid);
    return out;
}

// The pid launchd keeps for the agent `label` in its registrations folder; 0 when none.
inline int launchdInstance(const std::filesystem::path& registrations, const std::string& label) {
    int pid = 0;
    std::ifstream(registrations / (label + ".pid")) >> pid;
    return pid;
}

// Whether a process's command line, opened as `cmdline`, has `argument`; a process that ended since
// the open has none.
inline bool commandLineHas(std::ifstream& cmdline, const std::string& argument) {
    return readAll(cmdline).find(argument + '\0') != std::string::npos;
}

// Whether a live process has `argument` on its command line (a zombie's is empty).
inline bool runsWithArgument(const std::string& argument) {
    for (const auto& entry : entriesOf("/proc")) {
        std::ifstream cmdline(entry / "cmdline", std::ios::binary);
        if (commandLineHas(cmdline, argument)) return true;
    }
    return false;
}

} // namespace pierwick::test
