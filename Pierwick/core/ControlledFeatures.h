#pragma once
// What the feature controller calls of each feature it starts and stops. Each feature implements
// its interface in its own folder; the composition root hands the controller the ones that exist,
// and the controller skips the rest.

#include "Platform/Events.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pierwick {

struct ControlledFeatures {
    struct DockObserver {
        virtual ~DockObserver() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    struct Previews {
        virtual ~Previews() = default;
        // Connects the Dock observer's hover and menu-opened callbacks to the coordinator.
        virtual void follow(DockObserver& observer) = 0;
        virtual void setRunning(bool running) = 0;
        virtual void handleGlobalMouseDown(const platform::InputEvent& event) = 0;
        // Stops showing previews and removes the click monitor.
        virtual void stop() = 0;
        virtual void refreshNowPlaying() = 0;
        std::optional<platform::Events::MonitorId> clickMonitor;
    };

    struct Snapping {
        virtual ~Snapping() = default;
        virtual void handle(std::uint32_t eventType) = 0;
        // Ends any drag in progress and removes the monitor.
        virtual void stop() = 0;
        std::optional<platform::Events::MonitorId> monitor;
    };

    struct SnapShortcuts {
        virtual ~SnapShortcuts() = default;
        virtual bool isRunning() const = 0;
        virtual void setRunning(bool running) = 0;
        virtual void reload() = 0;
        // Reloads only when the keys the settings ask for differ from those registered.
        virtual void reloadIfChanged() = 0;
        virtual void stop() = 0;
    };

    struct ModifierDrag {
        virtual ~ModifierDrag() = default;
        virtual void setRunning(bool running) = 0;
        virtual void clearSession() = 0;
        virtual bool handle(std::uint32_t type, const platform::InputEvent& event) = 0;
    };

    struct DockActions {
        // Given the bundle identifier of the Dock item under the pointer (empty when it has none)
        // and the scroll delta; true when it took the scroll.
        using ScrollOverride = std::function<bool(const std::string& bundleIdentifier, double delta)>;
        virtual ~DockActions() = default;
        virtual bool handle(std::uint32_t type, const platform::InputEvent& event) = 0;
        virtual void setScrollOverride(ScrollOverride override) = 0;
    };

    struct MenuBarHider {
        virtual ~MenuBarHider() = default;
        virtual void install() = 0;
        virtual void uninstall() = 0;
    };

    struct NowPlaying {
        enum class Player { music, spotify };
        virtual ~NowPlaying() = default;
        virtual void startObserving() = 0;
        virtual bool isRunning(Player player) = 0;
        virtual void adjustVolume(Player player, int steps) = 0;
    };

    struct Onboarding {
        virtual ~Onboarding() = default;
        // Called when the guide's window is about to close.
        std::function<void()> onClose;
        virtual void show() = 0;
    };

    // Menu-bar management: the restore of every item to the shown group; the message of a failed write.
    struct MenuBarRestore {
        virtual ~MenuBarRestore() = default;
        virtual std::optional<std::string> restoreAll() = 0;
    };

    std::shared_ptr<DockObserver> dockObserver;
    std::shared_ptr<Previews> previews;
    std::shared_ptr<Snapping> snapping;
    std::shared_ptr<SnapShortcuts> snapShortcuts;
    std::shared_ptr<ModifierDrag> modifierDrag;
    std::shared_ptr<DockActions> dockActions;
    std::shared_ptr<MenuBarHider> menuBarHider;
    std::shared_ptr<NowPlaying> nowPlaying;
    std::shared_ptr<MenuBarRestore> menuBarRestore;
    std::function<std::shared_ptr<Onboarding>()> makeOnboarding;
    // The Screen Recording permission as the snapshot reports it.
    std::function<bool()> screenRecordingGranted;
};

} // namespace pierwick
