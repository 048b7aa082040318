#pragma once
// The feature controller: owns the event tap and keeps every feature in step with its switch and
// the Accessibility permission, writes the status snapshot after each application of the features,
// answers the command line's notifications and opens the first-run guide. The tap is told the
// modifier combinations whose presses it must be able to take: `dragModifiers` while modifier-drag
// runs, none otherwise. A change of the snap keys (arrow modifiers, maximise shortcut) re-registers
// the running shortcuts at once. Once the window features' desktop is gone, they stay off.

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/app/EventTap.h"
#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/Preferences.h"
#include "Platform/Lifetime.h"

#include "Platform/Ports.h"

#include <map>
#include <memory>
#include <vector>

namespace pierwick {

class Accent;
class AppIcon;

class AppController {
  public:
    static constexpr const char* kSnapshotKey = "status.snapshot";
    static constexpr const char* kModifierDragHandler = "modifierDrag";
    static constexpr const char* kDockActionsHandler = "dockActions";
    static constexpr double kMessagingTimeout = 0.5;
    static constexpr double kVolumeFlushDelay = 0.06;

    struct Context {
        platform::Ports<platform::MainLoop, platform::DistributedNotifications, platform::Processes,
                        platform::ContainerPreferences, platform::Workspace, platform::AccessibilityTrust,
                        platform::Events>
            platform;
        Preferences& preferences;
        AccessibilityMonitor& accessibility;
        Accent& accent;
        AppIcon& appIcon;
    };

    AppController(Context context, ControlledFeatures features);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    static AppController& shared();

    // The activation policy that `showsDockIcon` asks for, set only when it differs.
    static void applyActivationPolicy(platform::Workspace& workspace, bool showsDockIcon);

    void start();
    void applyFeatures();
    // The desktop of the window features is gone: snapping, the snap shortcuts and modifier-drag
    // stop for the rest of the run; the other features carry on.
    void stopWindowFeatures();
    bool handleVolumeScroll(const std::string& bundleIdentifier, double delta);
    void showOnboarding();

    EventTap& eventTap() { return eventTap_; }
    int applications() const { return applications_; }

  private:
    void handleSettingsChanged();
    void handleRestoreMenuBar();
    void flushVolume(ControlledFeatures::NowPlaying::Player player);
    // Calls `apply` on a later turn after any setting that `read` reads changes, and keeps watching.
    void follow(std::function<void()> read, std::function<void()> apply);
    void updateTapCombinations(bool modifierDragRuns);
    SwitchableFeature::Conditions conditions() const;
    void writeSnapshot(const SwitchableFeature::Conditions& now);

    Context c_;
    ControlledFeatures f_;
    EventTap eventTap_;
    // The switched features in the order of a pass: the Dock observer before the previews and the
    // Dock actions that use it, modifier-drag before the Dock actions on the tap, the hider last.
    std::vector<std::shared_ptr<SwitchableFeature>> switched_;
    std::shared_ptr<ControlledFeatures::Onboarding> onboarding_;
    // Scroll deltas not yet sent, per player; a player is listed while its flush is scheduled.
    std::map<ControlledFeatures::NowPlaying::Player, double> pendingVolumeDelta_;
    int applications_ = 0;
    bool windowDesktop_ = true;
    bool modifierDragRuns_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
