#include "HostServiceManagement.h"

#include "HostLaunchd.h"
#include "HostWorkspace.h"
#include "PrivateFolder.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pierwick::host {

namespace fs = std::filesystem;
using platform::ServiceRef;
using platform::ServiceStatus;

namespace {

std::string labelOf(const ServiceRef& agent) { return fs::path(agent.plistName).stem().string(); }

} // namespace

std::string HostServiceManagement::recordPath(const ServiceRef& agent) const {
    const std::string identifier = bundle_.bundleIdentifier().value_or("app");
    return folder_ + "/" + identifier + ".agent." + fs::path(agent.plistName).filename().string();
}

AutostartEntry HostServiceManagement::autostartEntry(const ServiceRef& service) const {
    if (service.kind == ServiceRef::Kind::agent) return {autostartFolder_, labelOf(service)};
    return {autostartFolder_, bundle_.bundleIdentifier().value_or("app")};
}

std::vector<std::string> HostServiceManagement::autostartCommand(const ServiceRef& service) const {
    // The bundle's programs run through env: sessions look for an entry's program before they undo
    // its escapes, so a bundle path holding "%" (written "%%") would be taken for a missing program.
    // The agent starts as launchd starts it, one instance per label; the helper it runs opens the app
    // in the background, as the app's own entry does.
    if (service.kind == ServiceRef::Kind::agent)
        return {"env", launchctlPath(), "kickstart", "gui/" + std::to_string(::getuid()) + "/" + labelOf(service)};
    return {"env", std::string(HostWorkspace::kOpenedInBackground) + "=1",
            bundle_.bundlePath() + "/Contents/MacOS/" +
                bundle_.infoString("CFBundleExecutable").value_or(fs::path(bundle_.bundlePath()).stem().string())};
}

std::string HostServiceManagement::bundleName() const {
    return bundle_.infoString("CFBundleName").value_or(fs::path(bundle_.bundlePath()).stem().string());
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
    if (!autostartEntry(service).enabled()) return ServiceStatus::notRegistered;
    if (service.kind == ServiceRef::Kind::mainApp) return ServiceStatus::enabled;
    // A record in a folder others can change says nothing about what this user registered.
    if (PrivateFolder::problem(folder_)) return ServiceStatus::notRegistered;
    std::error_code ec;
    return fs::exists(recordPath(service), ec) ? ServiceStatus::enabled : ServiceStatus::notRegistered;
}

std::optional<std::string> HostServiceManagement::registerService(const ServiceRef& service) {
    if (service.kind == ServiceRef::Kind::agent) return registerAgent(service);
    return autostartEntry(service).write(bundleName(), autostartCommand(service));
}

std::optional<std::string> HostServiceManagement::registerAgent(const ServiceRef& agent) {
    if (!plistPresent(agent)) return "The service's property list is not in the application bundle.";
    if (auto problem = PrivateFolder::make(folder_)) return "The registration could not be recorded: " + *problem + ".";
    std::ofstream out(recordPath(agent), std::ios::trunc);
    out << bundle_.bundlePath() << "\n";
    if (!out) return "The registration could not be recorded.";
    out.close();
    if (auto error = autostartEntry(agent).write(bundleName() + " crash recovery", autostartCommand(agent))) {
        std::error_code ec;
        fs::remove(recordPath(agent), ec);
        return error;
    }
    // An agent runs at load, as launchd runs it when it is registered.
    HostLaunchd(folder_).start(bundle_.bundlePath(), fs::path(agent.plistName).filename().string());
    return std::nullopt;
}

std::optional<std::string> HostServiceManagement::unregisterService(const ServiceRef& service) {
    if (auto error = autostartEntry(service).remove()) return error;
    if (service.kind == ServiceRef::Kind::mainApp) return std::nullopt;
    std::error_code ec;
    if (!fs::remove(recordPath(service), ec) && ec) return "The registration could not be removed.";
    HostLaunchd(folder_).stop(labelOf(service));
    return std::nullopt;
}

platform::ServiceManagement::ObserverId HostServiceManagement::observeChanges(std::function<void()> changed) {
    ObserverId id = nextObserver_++;
    observers_[id] = std::make_shared<std::function<void()>>(std::move(changed));
    if (!folderChanges_)
        folderChanges_ = std::make_unique<FolderChanges>(loop_, std::vector<std::string>{autostartFolder_, folder_}, [this] {
            // An observer may remove itself or another while it is told.
            std::vector<std::weak_ptr<std::function<void()>>> told;
            for (auto& [key, observer] : observers_) told.push_back(observer);
            for (auto& weak : told)
                if (auto observer = weak.lock()) (*observer)();
        });
    return id;
}

void HostServiceManagement::removeObserver(ObserverId id) {
    observers_.erase(id);
    if (observers_.empty()) folderChanges_.reset();
}

} // namespace pierwick::host
