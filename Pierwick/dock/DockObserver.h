#pragma once
// Knows which Dock item is under the pointer. It watches the Dock's process through the
// Accessibility interface: the Dock's item list reports a change of its selected children whenever
// the pointer rests on another item, and the Dock reports when an item's menu opens. It re-attaches
// a second after the Dock is relaunched. Main thread only.

#include "DockItem.h"

#include "Pierwick/core/SwitchableFeature.h"
#include "Pierwick/core/TextEnum.h"
#include "Platform/Lifetime.h"

#include "Platform/Accessibility.h"
#include "Platform/Defaults.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <functional>
#include <optional>

namespace pierwick {

class DockObserver final : public SwitchableFeature {
  public:
    enum class Orientation { bottom, left, right };

    static constexpr double kMessagingTimeout = 0.5;
    static constexpr double kRelaunchDelay = 1.0;

    struct Context {
        platform::Accessibility& accessibility;
        platform::Workspace& workspace;
        platform::MainLoop& loop;
    };

    explicit DockObserver(Context context) : c_(context) {}
    ~DockObserver() override;
    DockObserver(const DockObserver&) = delete;
    DockObserver& operator=(const DockObserver&) = delete;

    // Runs while the previews or the Dock actions do.
    bool shouldRun(const Conditions& now) const override { return now.previews() || now.dockActions(); }
    void setRunning(bool running) override { running ? start() : stop(); }
    // Attaches to the Dock (when not attached) and watches for Dock relaunches. Safe to repeat.
    void start();
    // Detaches and stops watching; a pending re-attach after a relaunch is cancelled.
    void stop();

    // The item under the pointer, or none.
    const std::optional<DockItem>& hoveredItem() const { return hoveredItem_; }
    bool isAttached() const { return observer_.has_value(); }

    // Told of every change of the hovered item, with the new value.
    std::function<void(const std::optional<DockItem>&)> onHoverChange;
    // Told when a Dock menu opens.
    std::function<void()> onMenuOpened;

    // Where the Dock sits, read afresh from the Dock's preferences on each call.
    static Orientation orientation(platform::Defaults& defaults);

  private:
    void attach();
    void detach();
    void handleNotification(platform::AXNotification name);
    void updateHoveredItem();
    void setHoveredItem(std::optional<DockItem> item);

    Context c_;
    std::optional<DockItem> hoveredItem_;
    std::optional<platform::Accessibility::ObserverId> observer_;
    platform::Element dockList_;
    std::optional<platform::Workspace::ObserverId> relaunchObserver_;
    std::optional<platform::TimerId> reattach_;
    platform::Lifetime life_;
};

template <> struct EnumNames<DockObserver::Orientation> {
    static constexpr std::array<std::string_view, 3> names = {"bottom", "left", "right"};
};

} // namespace pierwick
