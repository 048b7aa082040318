#pragma once
// The hider's toggle item: a chevron in the menu bar that reveals the overflow group (Option: all
// groups) and hides it again on a second click or after the re-hide delay, put off while the pointer
// is in the menu bar. A right-click or Control-click opens the app's menu instead. While installed it
// lets launching apps show their items and has the saved order put back after each launch.

#include "MenuBarVisibility.h"
#include "Pierwick/core/SwitchableFeature.h"
#include "Platform/Lifetime.h"

#include "Platform/Geometry.h"
#include "Platform/Screens.h"
#include "Platform/StatusBar.h"

#include <functional>
#include <optional>

namespace pierwick {

class MenuBarHider final : public SwitchableFeature {
  public:
    static constexpr const char* kAutosaveName = "PierwickHiderToggle";
    static constexpr const char* kToolTip =
        "Show the overflow items (\u2325-click: everything hidden; right-click: Pierwick menu)";

    struct Context {
        platform::StatusBar& statusBar;
        platform::Workspace& workspace;
        platform::Screens& screens;
        platform::MainLoop& mainLoop;
        MenuBarVisibility& visibility;
        // Where the pointer is now (bottom-left screen coordinates).
        std::function<platform::BottomLeftPoint()> pointerLocation;
        // menuBarAutoRehideSeconds, read at each arming.
        std::function<double()> autoRehideSeconds;
        // The app's menu of this moment, for the context menu.
        std::function<std::vector<platform::StatusMenuEntry>()> makeMenu;
    };

    explicit MenuBarHider(Context context) : c_(std::move(context)) {}
    ~MenuBarHider() override;

    // The feature controller's interface: its switch where menu-bar management is supported.
    bool shouldRun(const Conditions& now) const override { return now.menuBarHider(); }
    void setRunning(bool running) override { running ? install() : uninstall(); }
    void install();
    void uninstall();
    void toggle();
    void updateImage();
    void scheduleRehide();
    void rehideIfPointerAway();

    bool isCollapsed() const { return isCollapsed_; }
    std::optional<platform::StatusBar::ItemId> toggleItem() const { return toggleItem_; }

  private:
    void cancelRehide();
    void collapse();

    Context c_;
    std::optional<platform::StatusBar::ItemId> toggleItem_;
    std::optional<platform::TimerId> rehideTimer_;
    std::optional<platform::Workspace::ObserverId> launchObserver_, willLaunchObserver_;
    bool isCollapsed_ = true;
    platform::Lifetime life_;
};

} // namespace pierwick
