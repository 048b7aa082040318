#pragma once
// The workspace of the simulated desktop: its running applications, activation, hiding, quitting,
// launch and activation notices, and this application's own policy and icon picture.

#include "Platform/Workspace.h"
#include "SimDesktop.h"

#include <map>
#include <memory>
#include <set>

namespace pierwick::sim {

class SimWorkspace final : public platform::Workspace {
  public:
    // `ownPid` is this application's pid on the desktop (it may or may not be listed there).
    SimWorkspace(SimDesktop& desktop, int ownPid) : desktop_(desktop), ownPid_(ownPid) {}

    std::vector<platform::RunningApplication> runningApplications() override;
    std::optional<platform::RunningApplication> application(int pid) override;
    std::optional<platform::RunningApplication> frontmostApplication() override;

    bool activate(int pid, bool allWindows) override;
    bool hide(int pid) override;
    bool unhide(int pid) override;
    bool terminate(int pid) override;
    bool forceTerminate(int pid) override;
    bool openApplication(const std::string& bundlePath, bool activate) override;
    bool openURL(const std::string& url) override;
    bool canOpenURL(const std::string& url) override;
    void activateFileViewerSelecting(const std::string& path) override { revealedPaths.push_back(path); }

    ObserverId observe(Notice notice,
                       std::function<void(const platform::RunningApplication&)> handler) override;
    void removeObserver(ObserverId id) override;

    platform::ActivationPolicy activationPolicy() override { return policy_; }
    bool setActivationPolicy(platform::ActivationPolicy policy) override;
    void setApplicationIconImage(const std::string& picturePath) override { iconImage = picturePath; }
    void activateSelf() override;
    // From the running and installed applications of the desktop; icons are drawn from the name.
    std::optional<std::string> bundleIdentifier(const std::string& bundlePath) override;
    // A running application with that identifier first, then the installed ones.
    std::optional<std::string> applicationPath(const std::string& bundleIdentifier) override;
    std::shared_ptr<const platform::Picture> applicationIcon(int pid) override;
    std::shared_ptr<const platform::Picture> iconForFile(const std::string& path) override;

    // Test-facing: starts an application as the system would, with its launch notices. Returns its pid.
    // An app with `finishedLaunching` false is still starting up: its did-launch notice waits for
    // finishLaunching().
    int launch(SimApp app);
    void finishLaunching(int pid);
    // Test-facing: the application ends on its own, with its termination notice.
    void quit(int pid);

    int ownPid() const { return ownPid_; }

    // Applications that ignore a polite quit request (only forceTerminate ends them).
    std::set<int> ignoresQuit;
    // Applications that opening starts when they are not running, by bundle path.
    std::map<std::string, SimApp> installed;
    // What the app did to its own presentation and what it opened.
    std::string iconImage;
    std::vector<platform::ActivationPolicy> policyChanges;
    std::vector<std::string> openedURLs;
    std::vector<std::string> revealedPaths;
    // Address schemes no application of this desktop opens ("x-apple.systempreferences", say).
    std::set<std::string> schemesWithoutHandler;
    std::vector<std::string> openedApplications;
    int selfActivations = 0;

  private:
    void notify(Notice notice, int pid);
    void notify(Notice notice, const platform::RunningApplication& app);
    platform::RunningApplication describe(const SimApp& app) const;

    SimDesktop& desktop_;
    int ownPid_;
    platform::ActivationPolicy policy_ = platform::ActivationPolicy::regular;
    struct Observer {
        Notice notice;
        std::shared_ptr<std::function<void(const platform::RunningApplication&)>> handler;
    };
    std::map<ObserverId, Observer> observers_;
    ObserverId nextId_ = 1;
};

} // namespace pierwick::sim
