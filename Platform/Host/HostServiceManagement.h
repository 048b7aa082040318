#pragma once
// Launch services on this OS. The main app's login item is its freedesktop autostart entry,
// "<autostart folder>/<bundle identifier>.desktop", which starts the app in the background at login.
// An agent can be registered only when its property list is in the bundle: its registration is a
// record in `folder`, which the launchd stand-in runs from, and an autostart entry named after its
// label, through which the session asks the bundle's launchctl stand-in to start it at login.
// Either counts as registered while its autostart entry is on. Changes are heard from the two folders
// the registrations live in, while anyone listens.

#include "AutostartEntry.h"
#include "FolderChanges.h"

#include "Platform/Bundle.h"
#include "Platform/MainLoop.h"
#include "Platform/ServiceManagement.h"

#include <map>
#include <memory>
#include <vector>

namespace pierwick::host {

class HostServiceManagement final : public platform::ServiceManagement {
  public:
    HostServiceManagement(platform::MainLoop& loop, const platform::Bundle& bundle, std::string folder,
                          std::string autostartFolder)
        : loop_(loop), bundle_(bundle), folder_(std::move(folder)),
          autostartFolder_(std::move(autostartFolder)) {}

    platform::ServiceStatus status(const platform::ServiceRef& service) override;
    std::optional<std::string> registerService(const platform::ServiceRef& service) override;
    std::optional<std::string> unregisterService(const platform::ServiceRef& service) override;
    // The launchctl stand-in of this OS, inside the bundle.
    std::string launchctlPath() const override {
        return bundle_.bundlePath() + "/Contents/Library/LaunchServices/launchctl";
    }
    // The autostart folder and the records' folder are watched from the first observer to the last.
    ObserverId observeChanges(std::function<void()> changed) override;
    void removeObserver(ObserverId id) override;

    // The launchd stand-in's registration record of an agent.
    std::string recordPath(const platform::ServiceRef& agent) const;
    // The session's autostart entry of a service, the program it starts and the command that does.
    AutostartEntry autostartEntry(const platform::ServiceRef& service) const;
    std::string autostartProgram(const platform::ServiceRef& service) const;
    std::vector<std::string> autostartCommand(const platform::ServiceRef& service) const;

    // At the start of a copy that runs: the entry of each of `services` that would start the app at
    // login but for its program, gone with a bundle that moved, is written afresh for this copy; an
    // entry that starts another copy still there is left alone. One message for each entry followed.
    std::vector<std::string> followBundle(const std::vector<platform::ServiceRef>& services);

  private:
    bool plistPresent(const platform::ServiceRef& service) const;
    // The bundle's name as the session lists it ("Pierwick").
    std::string bundleName() const;
    std::optional<std::string> registerAgent(const platform::ServiceRef& agent);
    std::optional<std::string> writeEntry(const platform::ServiceRef& service,
                                          const std::string& title) const;

    platform::MainLoop& loop_;
    const platform::Bundle& bundle_;
    std::string folder_;
    std::string autostartFolder_;
    std::map<ObserverId, std::shared_ptr<std::function<void()>>> observers_;
    ObserverId nextObserver_ = 1;
    std::unique_ptr<FolderChanges> folderChanges_;
};

} // namespace pierwick::host
