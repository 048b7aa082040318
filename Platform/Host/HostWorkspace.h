#pragma once
// The workspace on this OS. A running application is a process of this user that runs the
// executable of an application bundle (X.app/Contents/MacOS/…) and has checked in by holding its
// per-user marker "<bundle identifier>.app"; this process always counts. Quitting is SIGTERM,
// forcing SIGKILL. Activating another application asks it over the session bus; an application
// that listens for such requests, once it runs as one, and is asked to come forward runs its
// activation handler and posts its own activation notice.
// Launches and terminations of other processes are not observed: that would need polling.

#include "Platform/Bundle.h"
#include "Platform/DistributedNotifications.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Processes.h"
#include "Platform/Workspace.h"

#include <map>
#include <memory>

namespace pierwick::host {

class HostWorkspace final : public platform::Workspace {
  public:
    // The notification that asks the application with this pid to come forward.
    static std::string activationRequestName(int pid);
    // Set ("1") in the environment of an application opened without activating it.
    static constexpr const char* kOpenedInBackground = "PIERWICK_OPENED_IN_BACKGROUND";
    // Whether this process was opened without activating it; the mark is taken out of the environment,
    // so programs this one starts do not inherit it.
    static bool takeOpenedInBackground();

    HostWorkspace(platform::Processes& processes, const platform::Bundle& bundle,
                  platform::DistributedNotifications& notifications, platform::MainLoop& loop);
    ~HostWorkspace() override;

    // From now on, another process's request that this one come forward activates it. Called once this
    // process runs as its bundle's application; waits for the bus as observing does.
    void listenForActivationRequests();

    std::vector<platform::RunningApplication> runningApplications() override;
    // This process and the holder of the identifier's marker: only they can be listed under it, so no
    // other process is read.
    std::vector<platform::RunningApplication>
    runningApplications(const std::string& bundleIdentifier) override;
    std::optional<platform::RunningApplication> application(int pid) override;
    std::optional<platform::RunningApplication> frontmostApplication() override;
    bool activate(int pid, bool allWindows) override;
    bool hide(int pid) override { return false; }
    bool unhide(int pid) override { return false; }
    bool terminate(int pid) override;
    bool forceTerminate(int pid) override;
    bool openApplication(const std::string& bundlePath, bool activate) override;
    bool openURL(const std::string& url) override;
    // Addresses go to the desktop's opener; this OS has no System Settings panes.
    bool canOpenURL(const std::string& url) override;
    // Through `fileViewer` when the app set one, else the desktop's opener shows the item itself.
    void activateFileViewerSelecting(const std::string& path) override;
    ObserverId observe(Notice notice,
                       std::function<void(const platform::RunningApplication&)> handler) override;
    void removeObserver(ObserverId id) override;
    platform::ActivationPolicy activationPolicy() override { return policy_; }
    bool setActivationPolicy(platform::ActivationPolicy policy) override;
    void setApplicationIconImage(const std::string& picturePath) override;
    void activateSelf() override;
    // Told by the app when the user makes it active or inactive (one of its windows gains or loses the
    // focus): becoming active posts the activation notice, as activating itself does.
    void applicationStateChanged(bool active);
    std::optional<std::string> bundleIdentifier(const std::string& bundlePath) override;
    // No other application has a bundle on this OS, and there is no registry of installed ones.
    std::optional<std::string> applicationPath(const std::string&) override { return std::nullopt; }
    // This OS draws no icons for applications or files.
    std::shared_ptr<const platform::Picture> applicationIcon(int) override { return nullptr; }
    std::shared_ptr<const platform::Picture> iconForFile(const std::string&) override { return nullptr; }

    // Set by the app: brings its windows forward, shows the Dock icon, sets the window icon.
    std::function<void()> onActivate;
    // Set by the app: another process asked this one to come forward (it was opened again).
    std::function<void()> onActivationRequest;
    std::function<void(platform::ActivationPolicy)> onPolicyChange;
    std::function<void(const std::string&)> onIconImageChange;
    // Set by the app: shows a path selected in the desktop's file manager.
    std::function<void(const std::string& path)> fileViewer;

  private:
    std::optional<platform::RunningApplication> describe(const platform::ProcessInfo& process);
    std::string bundleIdentifierAt(const std::string& bundlePath);
    void postActivationNotice();

    platform::Processes& processes_;
    const platform::Bundle& bundle_;
    platform::DistributedNotifications& notifications_;
    platform::MainLoop& loop_;
    platform::DistributedNotifications::ObserverId requestObserver_ = 0;
    platform::ActivationPolicy policy_; // from the start, the policy the bundle declares
    bool active_ = false;
    std::map<std::string, std::string> identifiers_; // bundle path → identifier
    std::map<ObserverId,
             std::pair<Notice, std::shared_ptr<std::function<void(const platform::RunningApplication&)>>>>
        observers_;
    ObserverId nextId_ = 1;
    platform::Lifetime life_;
};

} // namespace pierwick::host
