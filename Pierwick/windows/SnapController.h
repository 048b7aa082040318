#pragma once
// Edge snapping: watches the left mouse button through a global monitor, decides whether a drag
// really moves the standard window found under the press, maps the pointer to a zone (screen edges and
// corners, or the three-by-three grid with Option held), previews it, and tiles the window at the release.
// The window manager moves a dragged window on its own time, possibly after the app has seen the
// pointer travel well past the give-up distance: a press is only given up as a drag inside the
// window once the window has also had kFollowTime to start moving.
// A press in the band that panels reserve at the top of its screen never starts a drag; where
// nothing is reserved there is no band, so a window's title bar at the top edge can be dragged.
// Only standard windows are snapped (dialogs are not). A window that leaves the maximised state as
// the drag begins changes its size: that is a move, not a resize. Decisions are traced under the
// category "snapping".

#include "SnapOverlay.h"
#include "SnapZone.h"
#include "WindowAnimator.h"

#include "Pierwick/core/SwitchableFeature.h"
#include "Platform/Lifetime.h"

#include "Platform/Ports.h"
#include "Platform/Trace.h"

#include <optional>
#include <variant>

namespace pierwick {

class Preferences;

class SnapController final : public SwitchableFeature {
  public:
    // Left mouse down, up and dragged: the drag monitor's events.
    static constexpr platform::EventMask kDragMask =
        platform::InputEvent::maskBit(platform::InputEvent::leftMouseDown) |
        platform::InputEvent::maskBit(platform::InputEvent::leftMouseUp) |
        platform::InputEvent::maskBit(platform::InputEvent::leftMouseDragged);
    static constexpr double kDragStart = 3;
    static constexpr double kGiveUp = 40;
    static constexpr double kFollowTime = 0.25;
    static constexpr double kCornerReach = 120;
    static constexpr double kMoveDelay = 0.05;
    static constexpr const char* kTraceCategory = "snapping";

    struct Context {
        platform::Ports<platform::MainLoop, platform::Log, platform::Events, platform::Screens,
                        platform::Accessibility, platform::WindowServer>
            platform;
        Preferences& preferences;
        WindowAnimator& animator;
        SnapOverlay& overlay;
    };

    struct Checking {
        platform::BottomLeftPoint press;
        platform::Element window;
        std::uint32_t number = 0;
        platform::TopLeftRect bounds;
        double since = 0;    // when the drag started (monotonic seconds)
        bool zoomed = false; // maximised by the window manager when found
    };
    struct Pending {
        platform::BottomLeftPoint press;
        // The standard window under the press as it was then: a manager that moves the window with
        // the pointer may have taken it away from the press point by the time the drag starts.
        std::optional<Checking> window;
    };
    struct Moving {
        platform::Element window;
    };
    struct Idle {};
    struct Ignored {};
    using DragState = std::variant<Idle, Pending, Checking, Moving, Ignored>;

    struct ChosenZone {
        SnapZone zone;
        platform::Screen screen;
    };

    explicit SnapController(Context context);

    // The feature controller's interface. Running is having the drag monitor, installed once.
    bool shouldRun(const Conditions& now) const override { return now.dragSnapping(); }
    void setRunning(bool running) override;

    // Left mouse down (1), dragged (6) and up (2); other types are ignored. The pointer is read now.
    void handle(platform::InputEvent::Type eventType);
    // Ends any drag in progress and removes the monitor.
    void stop();

    const DragState& state() const { return state_; }
    // The drag monitor while running.
    std::optional<platform::Events::MonitorId> monitor;
    const std::optional<ChosenZone>& zone() const { return zone_; }

    // The edge or corner zone of a pointer on a screen's frame, by the current settings.
    static std::optional<SnapZone> edgeZone(platform::BottomLeftPoint p,
                                            const platform::BottomLeftRect& frame, double threshold,
                                            bool sides, bool top);

  private:
    void press(platform::BottomLeftPoint p);
    std::optional<Checking> windowAt(platform::BottomLeftPoint p0);
    void drag(platform::BottomLeftPoint p);
    void release();
    void updateZone(platform::BottomLeftPoint p);
    void clearZone();
    void reset();
    std::optional<platform::TopLeftRect> windowBounds(std::uint32_t number);
    double margin() const;
    void move(const platform::Element& window, const platform::TopLeftRect& target);

    Context c_;
    platform::Trace trace_;
    DragState state_;
    std::optional<ChosenZone> zone_;
    platform::Lifetime life_;
};

} // namespace pierwick
