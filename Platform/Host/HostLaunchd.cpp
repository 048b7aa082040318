#include "HostLaunchd.h"

#include "HostProcesses.h"
#include "Platform/PropertyList.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pierwick::host {

namespace fs = std::filesystem;

namespace {

std::string pidFile(const std::string& folder, const std::string& label) { return folder + "/" + label + ".pid"; }

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int HostLaunchd::runningInstance(const std::string& label, const std::string& program) const {
    int pid = 0;
    std::ifstream(pidFile(folder_, label)) >> pid;
    if (pid <= 0) return 0;
    HostProcesses processes;
    for (const auto& process : processes.list())
        if (process.pid == pid && process.uid == processes.ownUid() &&
            (program.empty() || process.executablePath == program))
            return pid;
    return 0;
}

bool HostLaunchd::start(const std::string& bundlePath, const std::string& plistName) {
    if (plistName.find('/') != std::string::npos || plistName.size() <= 6) return false;
    const std::string label = plistName.substr(0, plistName.size() - 6);
    auto plist = platform::PropertyList::decode(readText(bundlePath + "/Contents/Library/LaunchAgents/" + plistName));
    if (!plist || !plist->isDictionary()) return false;
    const auto& dict = *plist->asDictionary();
    auto labelIt = dict.find("Label");
    auto programIt = dict.find("BundleProgram");
    if (labelIt == dict.end() || !labelIt->second.isString() || *labelIt->second.asString() != label ||
        programIt == dict.end() || !programIt->second.isString())
        return false;
    // The program must lie inside the bundle, whatever the property list says.
    std::error_code ec;
    const fs::path bundle = fs::canonical(bundlePath, ec);
    if (ec) return false;
    const fs::path program = fs::canonical(bundle / *programIt->second.asString(), ec);
    if (ec || !fs::is_regular_file(program) || program.string().rfind(bundle.string() + "/", 0) != 0) return false;

    if (runningInstance(label, program.string())) return true;
    // As launchd does: a session of its own, no arguments, standard streams on the null device.
    auto pid = HostProcesses().spawn(program.string(), {});
    if (!pid) return false;
    fs::create_directories(folder_, ec);
    std::ofstream(pidFile(folder_, label), std::ios::trunc) << *pid << "\n";
    return true;
}

bool HostLaunchd::kickstart(const std::string& label) {
    std::error_code ec;
    const std::string suffix = ".agent." + label + ".plist";
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string bundlePath;
        std::getline(std::ifstream(entry.path()) >> std::ws, bundlePath);
        if (!bundlePath.empty() && start(bundlePath, label + ".plist")) return true;
    }
    return false;
}

void HostLaunchd::stop(const std::string& label) {
    if (int pid = runningInstance(label, {})) ::kill(pid, SIGTERM);
    std::error_code ec;
    fs::remove(pidFile(folder_, label), ec);
}

} // namespace pierwick::host
