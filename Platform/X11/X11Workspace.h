#pragma once
// The applications of an X11 desktop: the processes that own the window manager's client windows,
// in the order they were first seen, named from WM_CLASS (else a window title), with the icon of
// their front window (_NET_WM_ICON). Activating one activates its front window, hiding minimises
// its windows, and terminating closes its windows and then sends SIGTERM (only to processes of this
// machine: a remote client's pid names some other process here). Launch and end notices follow the
// client list; activation notices follow the active window.

#include "X11Clients.h"
#include "X11WindowActions.h"

#include "Platform/Workspace.h"

#include <map>

namespace pierwick::x11 {

class X11Workspace final : public platform::Workspace {
  public:
    static constexpr double kTimeout = 0.5;

    X11Workspace(X11Connection& x, X11Clients& clients, X11WindowActions& actions);
    ~X11Workspace() override;

    std::vector<platform::RunningApplication> runningApplications() override;
    std::optional<platform::RunningApplication> application(int pid) override;
    std::optional<platform::RunningApplication> frontmostApplication() override;
    bool activate(int pid, bool allWindows) override;
    bool hide(int pid) override;
    bool unhide(int pid) override;
    bool terminate(int pid) override;
    bool forceTerminate(int pid) override;
    bool openApplication(const std::string& bundlePath, bool activate) override { return false; }
    bool openURL(const std::string& url) override { return false; }
    bool canOpenURL(const std::string&) override { return false; }
    void activateFileViewerSelecting(const std::string&) override {}
    ObserverId observe(Notice notice,
                       std::function<void(const platform::RunningApplication&)> handler) override;
    void removeObserver(ObserverId id) override;
    platform::ActivationPolicy activationPolicy() override { return platform::ActivationPolicy::regular; }
    bool setActivationPolicy(platform::ActivationPolicy) override { return false; }
    void setApplicationIconImage(const std::string&) override {}
    void activateSelf() override;
    std::optional<std::string> bundleIdentifier(const std::string&) override { return std::nullopt; }
    std::shared_ptr<const platform::Picture> applicationIcon(int pid) override;
    // X clients have no bundles to look up.
    std::optional<std::string> applicationPath(const std::string&) override { return std::nullopt; }
    std::shared_ptr<const platform::Picture> iconForFile(const std::string&) override { return nullptr; }

    // The largest picture of a _NET_WM_ICON value (width, height, then ARGB rows, repeated).
    static std::shared_ptr<const platform::Picture> largestIcon(const std::vector<std::uint32_t>& words);

  private:
    struct Observer {
        Notice notice;
        std::shared_ptr<std::function<void(const platform::RunningApplication&)>> handler;
    };
    // The pid's windows front to back.
    std::vector<xcb_window_t> windowsOf(int pid);
    // `fromEvents`: minimised and active as the events handled so far tell (a notice of them), else
    // as the server answers now.
    std::optional<platform::RunningApplication> describe(int pid, const std::vector<xcb_window_t>& windows,
                                                         bool fromEvents = false);
    bool signal(int pid, int signalNumber);
    void changed(X11Clients::Change change, xcb_window_t window);
    void notify(Notice notice, int pid, xcb_window_t window);

    X11Connection& x_;
    X11Clients& clients_;
    X11WindowActions& actions_;
    std::uint64_t listener_;
    std::map<int, std::uint64_t> firstSeen_; // pid → order of its first window
    std::uint64_t seen_ = 0;
    int activePid_ = 0;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserver_ = 1;
};

} // namespace pierwick::x11
