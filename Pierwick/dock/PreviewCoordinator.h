#pragma once
// Decides when the Dock preview opens, for which Dock item, and when it closes. It receives every
// change of the hovered Dock item, waits the hover delay, runs the show sequence (windows, widget,
// the icon settling, presenting, pictures, refreshes), and hides the panel when the pointer leaves
// the panel, the icon and the bridge between them, when a tile finishes its action, on a right- or
// control-click on the icon, or when a Dock menu opens. Main thread only.

#include "DockItem.h"
#include "DockObserver.h"
#include "DockWatchdog.h"
#include "PreviewModel.h"

#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowThumbnailer.h"
#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/Preferences.h"
#include "Platform/Lifetime.h"

#include "Platform/Ports.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierwick {

class CalendarService;
class NowPlayingService;

class PreviewCoordinator final : public ControlledFeatures::Previews {
  public:
    // What the coordinator needs of the panel window.
    class Panel {
      public:
        virtual ~Panel() = default;
        // Fits the panel to the model's content and places it beside the item's icon.
        virtual void show(const DockItem& item, DockObserver::Orientation orientation) = 0;
        virtual void hide() = 0;
        virtual bool isShowing() const = 0;
        virtual platform::BottomLeftRect frame() const = 0;
    };

    // Left and right mouse down: the click monitor's events.
    static constexpr platform::EventMask kClickMask =
        platform::InputEvent::maskBit(platform::InputEvent::leftMouseDown) |
        platform::InputEvent::maskBit(platform::InputEvent::rightMouseDown);
    static constexpr double kFollowDelay = 0.03;
    static constexpr double kHideInterval = 0.1;
    static constexpr double kCardInset = 14;
    static constexpr double kBridgeOverlap = 2;
    static constexpr double kClickSlop = 2;
    static constexpr double kFreshContentAge = 3;
    static constexpr double kSettleInterval = 0.03;
    static constexpr double kSettleLimit = 0.8;
    static constexpr int kCalendarEventLimit = 6;
    static constexpr int kCalendarDays = 7;
    static constexpr int kCalendarFullAccess = 3;

    struct Context {
        // Its workspace lists the Dock's applications.
        platform::Ports<platform::MainLoop, platform::Log, platform::Defaults, platform::Events,
                        platform::Screens, platform::Workspace, platform::Accessibility,
                        platform::WindowServer, platform::DockControl, platform::Calendar>
            platform;
        Preferences& preferences;
        UserDefaults& defaults;
        ShareableContentCache& content;
        WindowThumbnailer& thumbnailer;
        NowPlayingService* nowPlaying = nullptr;
        CalendarService* calendar = nullptr;
    };
    // Makes the panel, once, the first time it is needed.
    using PanelFactory = std::function<std::unique_ptr<Panel>(PreviewModel&)>;

    PreviewCoordinator(Context context, DockObserver& dockObserver, PanelFactory makePanel);
    ~PreviewCoordinator() override;
    PreviewCoordinator(const PreviewCoordinator&) = delete;
    PreviewCoordinator& operator=(const PreviewCoordinator&) = delete;

    // The feature controller's interface. Running, it shows previews and watches clicks through its
    // click monitor, installed once; stopped, it hides and removes the monitor.
    bool shouldRun(const Conditions& now) const override { return now.previews(); }
    void setRunning(bool running) override;
    void followDockObserver() override;
    void refreshNowPlaying() override;

    void handleGlobalMouseDown(const platform::InputEvent& event);
    // Stops showing previews and removes the click monitor.
    void stop();

    void hoverChanged(const std::optional<DockItem>& item);
    void suppressCurrentItem();
    void hide();

    PreviewModel& model() { return model_; }
    Panel& panel();
    bool isRunning() const { return isRunning_; }
    // The click monitor while running.
    std::optional<platform::Events::MonitorId> clickMonitor;
    const std::optional<DockItem>& currentItem() const { return currentItem_; }
    const std::optional<DockItem>& suppressedItem() const { return suppressedItem_; }
    bool hideTimerRunning() const { return hideTimer_.has_value(); }
    // The pending or running show sequence has not been cancelled.
    bool isLoading() const { return showTask_ && !showTask_->cancelled && !showTask_->presented; }
    // Where the pointer may be without the preview closing: the card, and with a shown item the
    // bridge and the icon (bottom-left coordinates).
    std::vector<platform::BottomLeftRect> keepAliveRects();

    DockWatchdog::Context watchdog();

  private:
    struct ShowTask {
        DockItem item;
        bool cancelled = false;
        bool presented = false;
        bool ended = false; // the sequence stopped before presenting
    };
    using TaskRef = std::shared_ptr<ShowTask>;
    struct Run; // one run of the show sequence

    void cancelShowTask();
    // A show for the icon under the pointer is still on its way.
    bool followingPointer() const;
    void startHideTimer();
    void hideIfPointerLeft();
    void handlePlayerCommand(NowPlayingService::Command command);
    void handlePlayerVolume(int volume);
    void nowPlayingChanged(MusicPlayer player);
    void requestCalendarAccess();
    void refreshCalendar();
    void refreshLayout();

    // The show sequence.
    void show(const TaskRef& task);
    bool checkpoint(const TaskRef& task) const;
    void withWindowList(const std::shared_ptr<Run>& run);
    void decideWidget(const std::shared_ptr<Run>& run);
    void settle(const std::shared_ptr<Run>& run, std::function<void(std::optional<DockItem>)> done);
    void settleStep(const std::shared_ptr<Run>& run, platform::TopLeftRect f, double deadline,
                    std::function<void(std::optional<DockItem>)> done);
    bool isOnScreen(const platform::TopLeftRect& frame);
    std::optional<platform::TopLeftRect> readFrame(const DockItem& item);
    void present(const std::shared_ptr<Run>& run, const DockItem& settled);
    void refreshWindowList(const std::shared_ptr<Run>& run);
    void refreshPlayer(const std::shared_ptr<Run>& run);
    void captureThumbnails(const std::vector<WindowInfo>& windows, const DockItem& item);
    std::optional<MusicPlayer> shownPlayer() const;

    Context c_;
    DockObserver& dockObserver_;
    PanelFactory makePanel_;
    PreviewModel model_;
    std::unique_ptr<Panel> panel_;
    std::optional<DockItem> currentItem_;
    TaskRef showTask_;
    std::optional<platform::TimerId> hideTimer_;
    std::optional<DockItem> suppressedItem_;
    bool isRunning_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
