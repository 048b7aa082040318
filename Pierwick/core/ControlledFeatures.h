#pragma once
// What the feature controller calls of each feature it starts and stops: every switched feature is a
// `SwitchableFeature`, some with a little more the controller wires or calls. Each feature implements
// its interface in its own folder; the composition root hands the controller the ones that exist,
// and the controller skips the rest.

#include "Pierwick/core/SwitchableFeature.h"

#include "Platform/Events.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pierwick {

struct ControlledFeatures {
    // A feature that works on the events of the app's event tap: the controller registers `handle`
    // there while the feature runs.
    struct TapFeature : SwitchableFeature {
        // True: the event is taken and goes no further.
        virtual bool handle(platform::InputEvent::Type type, const platform::InputEvent& event) = 0;
    };

    struct Previews : SwitchableFeature {
        // Connects the Dock observer's hover and menu-opened callbacks to the coordinator.
        virtual void followDockObserver() = 0;
        virtual void refreshNowPlaying() = 0;
    };

    struct SnapShortcuts : SwitchableFeature {
        // Re-registers while running when the keys the settings ask for differ from those held.
        virtual void reloadIfChanged() = 0;
    };

    struct DockActions : TapFeature {
        // Given the bundle identifier of the Dock item under the pointer (empty when it has none)
        // and the scroll delta; true when it took the scroll.
        using ScrollOverride = std::function<bool(const std::string& bundleIdentifier, double delta)>;
        virtual void setScrollOverride(ScrollOverride override) = 0;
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

    std::shared_ptr<SwitchableFeature> dockObserver;
    std::shared_ptr<Previews> previews;
    std::shared_ptr<SwitchableFeature> snapping;
    std::shared_ptr<SnapShortcuts> snapShortcuts;
    std::shared_ptr<TapFeature> modifierDrag;
    std::shared_ptr<DockActions> dockActions;
    std::shared_ptr<SwitchableFeature> menuBarHider;
    std::shared_ptr<NowPlaying> nowPlaying;
    std::shared_ptr<MenuBarRestore> menuBarRestore;
    std::function<std::shared_ptr<Onboarding>()> makeOnboarding;
    // The Screen Recording permission as the snapshot reports it.
    std::function<bool()> screenRecordingGranted;
};

} // namespace pierwick
