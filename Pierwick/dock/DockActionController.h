#pragma once
// Middle clicks and scrolls on application icons in the Dock run the actions chosen in the
// settings. A handler on the session event tap: it looks at the item under the pointer, swallows
// the events it acts on and performs the action on the item's running application. A scroll goes
// first to the scroll override (music volume), then adds up until it is large enough to fire, at
// most once every 0.6 seconds.

#include "DockActionPerformer.h"
#include "DockItem.h"
#include "DockObserver.h"

#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/DockAction.h"
#include "Pierwick/core/Preferences.h"
#include "Platform/Lifetime.h"

#include "Platform/Accessibility.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <limits>

namespace pierwick {

class DockActionController final : public ControlledFeatures::DockActions {
  public:
    static constexpr double kFrameSlack = 2;
    static constexpr double kScrollThreshold = 4.0;
    static constexpr double kScrollGap = 0.6;
    static constexpr double kNewWindowDelay = 0.15;
    static constexpr double kAppExposeDelay = 0.1;
    static constexpr float kMessagingTimeout = 0.5f;
    static constexpr std::int64_t kMiddleButton = 2;

    struct Context {
        platform::Accessibility& accessibility;
        platform::Workspace& workspace;
        platform::MainLoop& mainLoop;
        Preferences& preferences;
        const DockObserver& dockObserver;
        DockActionPerformer& performer;
    };

    explicit DockActionController(Context context) : c_(context) {}

    // The feature controller's interface. It runs while its handler is on the tap, which the
    // controller adds and removes: there is nothing else to start or stop.
    bool shouldRun(const Conditions& now) const override { return now.dockActions(); }
    void setRunning(bool) override {}
    // The tap handler: true swallows the event.
    bool handle(platform::InputEvent::Type type, const platform::InputEvent& event) override;
    bool handleScroll(const platform::InputEvent& event, const DockItem& item);
    void perform(DockAction action, const DockItem& item);
    void setScrollOverride(ScrollOverride override) override { scrollOverride_ = std::move(override); }

    double scrollAccumulator() const { return scrollAccumulator_; }

  private:
    // Unhides the application and brings it forward through its Accessibility element.
    void bringForward(int pid);

    Context c_;
    bool swallowMiddleUp_ = false;
    double scrollAccumulator_ = 0;
    double lastScrollAction_ = -std::numeric_limits<double>::infinity();
    ScrollOverride scrollOverride_;
    platform::Lifetime life_;
};

} // namespace pierwick
