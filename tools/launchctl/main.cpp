// launchctl for this OS: "launchctl kickstart gui/<uid>/<label>" starts the registered launch agent
// with that label unless it already runs. Exit status 0 on success, 113 when no such agent is
// registered for this user, 64 for a call it does not understand.

#include "Platform/Host/HostLaunchd.h"

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "kickstart") return 64;
    const std::string prefix = "gui/" + std::to_string(::getuid()) + "/";
    const std::string target = argv[2];
    if (target.rfind(prefix, 0) != 0 || target.size() == prefix.size()) return 113;
    const std::string label = target.substr(prefix.size());
    if (label.find('/') != std::string::npos) return 113;
    pierwick::host::HostLaunchd launchd(pierwick::host::HostLaunchd::defaultFolder());
    return launchd.kickstart(label) ? 0 : 113;
}
