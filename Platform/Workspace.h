#pragma once
// The workspace: running applications and what can be done to them, opening applications and
// addresses, launch and activation notices, and this application's own activation policy and icon.

#include "Picture.h"
#include "Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::platform {

enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplication {
    int pid = 0;
    std::string bundleIdentifier; // empty when the application has none
    std::string bundlePath;       // ".../Name.app", empty when unknown
    std::string executablePath;
    std::string name;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool hidden = false;
    bool active = false;
    bool terminated = false;
    bool finishedLaunching = false; // false while the application is still starting up
    double launchTime = 0;          // wall-clock seconds, 0 when unknown
};

class Workspace {
  public:
    using ObserverId = std::uint64_t;
    enum class Notice { willLaunch, didLaunch, didTerminate, didActivate };

    virtual ~Workspace() = default;

    // Every running application, in launch order.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // The running applications with this bundle identifier, in launch order.
    virtual std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) {
        auto apps = runningApplications();
        std::erase_if(
            apps, [&](const RunningApplication& app) { return app.bundleIdentifier != bundleIdentifier; });
        return apps;
    }
    virtual std::optional<RunningApplication> application(int pid) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    virtual bool activate(int pid, bool allWindows) = 0;
    virtual bool hide(int pid) = 0;
    virtual bool unhide(int pid) = 0;
    // Asks the application to quit.
    virtual bool terminate(int pid) = 0;
    virtual bool forceTerminate(int pid) = 0;
    // Opens (launches or activates) the application bundle at `bundlePath`.
    virtual bool openApplication(const std::string& bundlePath, bool activate) = 0;
    // Opens an address such as a System Settings pane.
    virtual bool openURL(const std::string& url) = 0;
    // Whether an application here opens the address: false for a System Settings pane on a system
    // that has no such pane.
    virtual bool canOpenURL(const std::string& url) = 0;
    // Shows the file or folder at `path` selected in the file manager.
    virtual void activateFileViewerSelecting(const std::string& path) = 0;

    // Calls `handler` on the main loop with the application concerned.
    virtual ObserverId observe(Notice notice, std::function<void(const RunningApplication&)> handler) = 0;
    virtual void removeObserver(ObserverId id) = 0;

    // This application's own policy and Dock icon picture (empty path: the bundle's own icon).
    virtual ActivationPolicy activationPolicy() = 0;
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void setApplicationIconImage(const std::string& picturePath) = 0;
    // This application brings itself forward.
    virtual void activateSelf() = 0;

    // The identifier in the Info.plist of the bundle at `bundlePath`; empty when there is no bundle
    // there or it has no identifier.
    virtual std::optional<std::string> bundleIdentifier(const std::string& bundlePath) = 0;
    // Where the application with this bundle identifier lives, running or only installed; empty when
    // the system knows no such application.
    virtual std::optional<std::string> applicationPath(const std::string& bundleIdentifier) = 0;
    // The icon the system shows for an application or a file; null when it has none to give.
    virtual std::shared_ptr<const Picture> applicationIcon(int pid) = 0;
    virtual std::shared_ptr<const Picture> iconForFile(const std::string& path) = 0;
};

} // namespace pierwick::platform
