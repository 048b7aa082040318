/*
 * Keeps login registrations as files and works out status from them at each call, so nothing about
 * a registration is cached in memory. The main app needs only its autostart entry, while an agent
 * counts as enabled only with both its entry and its record. Registering an agent writes the
 * record, then the entry, then starts it; unregistering removes the entry, then the record, then
 * stops it. Every route builds its paths from the same helpers, so what one call writes the others
 * find. Observers share a single watch on both folders.
 */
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

// The label comes from the file name, not from inside the property list:
// "com.example.helper.plist" gives "com.example.helper".
std::string labelOf(const ServiceRef& agent) {
    return fs::path(agent.plistName).stem().string();
}

} // namespace

// Only the file name of `plistName` is used, so a folder in it can't lead out of `folder_`. With
// identifier "org.example.app", "helper.plist" is recorded as
// "org.example.app.agent.helper.plist".
std::string HostServiceManagement::recordPath(const ServiceRef& agent) const {
    const std::string identifier = bundle_.bundleIdentifier().value_or("app");
    return folder_ + "/" + identifier + ".agent." + fs::path(agent.plistName).filename().string();
}

// An agent's label has to differ from the bundle identifier, or both services would share one
// entry.
AutostartEntry HostServiceManagement::autostartEntry(const ServiceRef& service) const {
    if (service.kind == ServiceRef::Kind::agent) return {autostartFolder_, labelOf(service)};
    return {autostartFolder_, bundle_.bundleIdentifier().value_or("app")};
}

// Without CFBundleExecutable the bundle's own name is used: "/opt/Foo.app" gives
// "/opt/Foo.app/Contents/MacOS/Foo".
std::string HostServiceManagement::autostartProgram(const ServiceRef& service) const {
    if (service.kind == ServiceRef::Kind::agent) return launchctlPath();
    return bundle_.bundlePath() + "/Contents/MacOS/" +
           bundle_.infoString("CFBundleExecutable").value_or(fs::path(bundle_.bundlePath()).stem().string());
}

std::vector<std::string> HostServiceManagement::autostartCommand(const ServiceRef& service) const {
    // The agent starts as launchd starts it, one instance per label, by the bundle's own launchctl;
    // the helper it runs opens the app in the background, as the app's own entry does.
    if (service.kind == ServiceRef::Kind::agent)
        return AutostartEntry::command(
            launchctlPath(), {"kickstart", "gui/" + std::to_string(::getuid()) + "/" + labelOf(service)});
    // The mark is what HostWorkspace::takeOpenedInBackground looks for in the new process, and "1"
    // is the only value it accepts.
    return AutostartEntry::command(autostartProgram(service), {},
                                   std::string(HostWorkspace::kOpenedInBackground) + "=1");
}

std::optional<std::string> HostServiceManagement::writeEntry(const ServiceRef& service,
                                                             const std::string& title) const {
    return autostartEntry(service).write(title, autostartCommand(service), autostartProgram(service));
}

std::string HostServiceManagement::bundleName() const {
    return bundle_.infoString("CFBundleName").value_or(fs::path(bundle_.bundlePath()).stem().string());
}

// The main app has no property list to miss. With `ec`, a path that can't be examined counts as
// absent instead of throwing.
bool HostServiceManagement::plistPresent(const ServiceRef& service) const {
    if (service.kind == ServiceRef::Kind::mainApp) return true;
    std::error_code ec;
    return fs::is_regular_file(bundle_.bundlePath() + "/Contents/Library/LaunchAgents/" +
                                   fs::path(service.plistName).filename().string(),
                               ec);
}

ServiceStatus HostServiceManagement::status(const ServiceRef& service) {
    if (!plistPresent(service)) return ServiceStatus::notFound;
    // An entry in a folder others can change says nothing about what this user chose.
    if (PrivateFolder::problem(autostartFolder_) || !autostartEntry(service).enabled())
        return ServiceStatus::notRegistered;
    if (service.kind == ServiceRef::Kind::mainApp) return ServiceStatus::enabled;
    // A record in a folder others can change says nothing about what this user registered.
    if (PrivateFolder::problem(folder_)) return ServiceStatus::notRegistered;
    // An entry alone is not enough for an agent; a failed lookup also reads as not registered.
    std::error_code ec;
    return fs::exists(recordPath(service), ec) ? ServiceStatus::enabled : ServiceStatus::notRegistered;
}

std::optional<std::string> HostServiceManagement::registerService(const ServiceRef& service) {
    if (service.kind == ServiceRef::Kind::agent) return registerAgent(service);
    return writeEntry(service, bundleName());
}

// An empty result means success, otherwise it is the text of the error. The bundle is checked
// first, so a missing property list leaves nothing written.
std::optional<std::string> HostServiceManagement::registerAgent(const ServiceRef& agent) {
    if (!plistPresent(agent)) return "The service's property list is not in the application bundle.";
    if (auto problem = PrivateFolder::make(folder_))
        return "The registration could not be recorded: " + *problem + ".";
    std::ofstream out(recordPath(agent), std::ios::trunc);
    out << bundle_.bundlePath() << "\n";
    if (!out) return "The registration could not be recorded.";
    // Closing flushes the record to disk before the agent is started from this folder.
    out.close();
    // Without its entry the agent would not start at login, so the record is taken back. That
    // holds for a repeated registration too, whose earlier record has already been overwritten.
    // `ec` keeps a failed removal from hiding the entry's error.
    if (auto error = writeEntry(agent, bundleName() + " crash recovery")) {
        std::error_code ec;
        fs::remove(recordPath(agent), ec);
        return error;
    }
    // An agent runs at load, as launchd runs it when it is registered.
    HostLaunchd(folder_).start(bundle_.bundlePath(), fs::path(agent.plistName).filename().string());
    return std::nullopt;
}

// The entry goes first: once it is gone, status() no longer says enabled, even if removing the
// record then fails.
std::optional<std::string> HostServiceManagement::unregisterService(const ServiceRef& service) {
    if (auto error = autostartEntry(service).remove()) return error;
    if (service.kind == ServiceRef::Kind::mainApp) return std::nullopt;
    std::error_code ec;
    // remove() returns false without an error when there was no record, so unregistering twice is
    // no failure.
    if (!fs::remove(recordPath(service), ec) && ec) return "The registration could not be removed.";
    HostLaunchd(folder_).stop(labelOf(service));
    return std::nullopt;
}

// Going through registerService also renews an agent's record and starts the agent. A failed
// attempt adds its message too, and the remaining services are still tried.
std::vector<std::string> HostServiceManagement::followBundle(const std::vector<ServiceRef>& services) {
    std::vector<std::string> followed;
    for (const auto& service : services) {
        if (!plistPresent(service) || autostartEntry(service).read() != AutostartEntry::Reading::programGone)
            continue;
        const auto error = registerService(service);
        followed.push_back(error ? "The " + service.description() +
                                       " entry could not follow the app here: " + *error
                                 : "The " + service.description() + " entry now starts the app here.");
    }
    return followed;
}

platform::ServiceManagement::ObserverId HostServiceManagement::observeChanges(std::function<void()> changed) {
    ObserverId id = nextObserver_++;
    observers_[id] = std::make_shared<std::function<void()>>(std::move(changed));
    if (!folderChanges_)
        folderChanges_ = std::make_unique<FolderChanges>(
            loop_, std::vector<std::string>{autostartFolder_, folder_}, [this] {
                // An observer may remove itself or another while it is told.
                std::vector<std::weak_ptr<std::function<void()>>> told;
                for (auto& [key, observer] : observers_)
                    told.push_back(observer);
                // Holding weak references, the loop skips an observer removed earlier in the
                // round, and lock() keeps the one being called alive until it returns. Observers
                // added meanwhile wait for the next change.
                for (auto& weak : told)
                    if (auto observer = weak.lock()) (*observer)();
            });
    return id;
}

// Dropping the watch with the last observer lets the next observeChanges() create a new one.
void HostServiceManagement::removeObserver(ObserverId id) {
    observers_.erase(id);
    if (observers_.empty()) folderChanges_.reset();
}

} // namespace pierwick::host
