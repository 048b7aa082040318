#include "HostServiceManagement.h"

#include "HostLaunchd.h"
#include "PrivateFolder.h"

#include <filesystem>
#include <fstream>

namespace pierwick::host {

namespace fs = std::filesystem;
using platform::ServiceRef;
using platform::ServiceStatus;

std::string HostServiceManagement::recordPath(const ServiceRef& service) const {
    const std::string identifier = bundle_.bundleIdentifier().value_or("app");
    if (service.kind == ServiceRef::Kind::mainApp) return folder_ + "/" + identifier + ".loginitem";
    return folder_ + "/" + identifier + ".agent." + fs::path(service.plistName).filename().string();
}

bool HostServiceManagement::plistPresent(const ServiceRef& service) const {
    if (service.kind == ServiceRef::Kind::mainApp) return true;
    std::error_code ec;
    return fs::is_regular_file(bundle_.bundlePath() + "/Contents/Library/LaunchAgents/" +
                                   fs::path(service.plistName).filename().string(),
                               ec);
}

ServiceStatus HostServiceManagement::status(const ServiceRef& service) {
    if (!plistPresent(service)) return ServiceStatus::notFound;
    // A record in a folder others can change says nothing about what this user registered.
    if (PrivateFolder::problem(folder_)) return ServiceStatus::notRegistered;
    std::error_code ec;
    return fs::exists(recordPath(service), ec) ? ServiceStatus::enabled : ServiceStatus::notRegistered;
}

std::optional<std::string> HostServiceManagement::registerService(const ServiceRef& service) {
    if (!plistPresent(service)) return "The service's property list is not in the application bundle.";
    if (auto problem = PrivateFolder::make(folder_)) return "The registration could not be recorded: " + *problem + ".";
    std::ofstream out(recordPath(service), std::ios::trunc);
    out << bundle_.bundlePath() << "\n";
    if (!out) return "The registration could not be recorded.";
    out.close();
    // An agent runs at load, as launchd runs it when it is registered.
    if (service.kind == ServiceRef::Kind::agent)
        HostLaunchd(folder_).start(bundle_.bundlePath(), fs::path(service.plistName).filename().string());
    return std::nullopt;
}

std::optional<std::string> HostServiceManagement::unregisterService(const ServiceRef& service) {
    std::error_code ec;
    if (!fs::remove(recordPath(service), ec) && ec) return "The registration could not be removed.";
    if (service.kind == ServiceRef::Kind::agent) HostLaunchd(folder_).stop(fs::path(service.plistName).stem().string());
    return std::nullopt;
}

} // namespace pierwick::host
