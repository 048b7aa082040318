#include "HostLaunchd.h"

#include "HostDefaults.h"
#include "HostProcesses.h"
#include "Platform/PropertyList.h"
#include "PrivateFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pierwick::host {

namespace fs = std::filesystem;

namespace {

std::string pidFile(const std::string& folder, const std::string& label) {
    return folder + "/" + label + ".pid";
}

// Whether only this user or the system could have put the program there: the program and every folder
// above it must be owned by this user or root and writable by nobody else, except a root-owned folder
// with the sticky bit (the system's temporary folder), where others can't replace what is ours.
bool trustedPath(const fs::path& program) {
    const uid_t user = ::getuid();
    for (fs::path p = program;; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) return false;
        if (st.st_uid != user && st.st_uid != 0) return false;
        const bool loose = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (loose && !(S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & S_ISVTX))) return false;
        if (p == p.root_path() || p.parent_path() == p) return true;
    }
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::string HostLaunchd::defaultFolder() {
    const std::string settings = HostDefaults::defaultFolder();
    return settings.empty() ? std::string() : settings + "/LaunchServices";
}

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
    auto plist =
        platform::PropertyList::decode(readText(bundlePath + "/Contents/Library/LaunchAgents/" + plistName));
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
    if (ec || !fs::is_regular_file(program) || program.string().rfind(bundle.string() + "/", 0) != 0)
        return false;
    if (!trustedPath(program)) return false;

    if (runningInstance(label, program.string())) return true;
    // As launchd does: a session of its own, no arguments, standard streams on the null device.
    auto pid = HostProcesses().spawn(program.string(), {});
    if (!pid) return false;
    if (!PrivateFolder::make(folder_))
        std::ofstream(pidFile(folder_, label), std::ios::trunc) << *pid << "\n";
    return true;
}

bool HostLaunchd::kickstart(const std::string& label) {
    // Registrations name the bundles whose programs run: only this user's own folder is believed.
    if (PrivateFolder::problem(folder_)) return false;
    std::error_code ec;
    const std::string suffix = ".agent." + label + ".plist";
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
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
