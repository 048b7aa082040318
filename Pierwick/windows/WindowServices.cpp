/*
 * Registers how the animation queue, the animator, the snap shortcuts and the tiling switches are
 * made. Each factory fetches what it depends on from the services, so the dependencies follow from
 * the get calls: shortcuts need the animator, and the animator needs the queue.
 */
#include "Pierwick/windows/WindowServices.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/SystemTiling.h"
#include "Pierwick/windows/WindowAnimator.h"

namespace pierwick {

namespace {

// The animator's serial write queue, made before the animator and released after it.
struct WindowAnimationQueue {
    std::unique_ptr<platform::SerialQueue> queue;
};

} // namespace

// The factories copy the ports but hold services by reference where they look others up, so
// services must still exist whenever one runs.
void provideWindowServices(Services& services, WindowServicePorts windows) {
    services.provide<WindowAnimationQueue>([windows] {
        return std::make_unique<WindowAnimationQueue>(
            WindowAnimationQueue{windows.serialQueues.make(WindowAnimator::kQueueLabel)});
    });
    services.provide<WindowAnimator>([&services, windows] {
        // The animator stores a plain reference to this queue, so the wrapper service has to own
        // it for the animator's whole life.
        platform::SerialQueue& queue = *services.get<WindowAnimationQueue>().queue;
        return std::make_unique<WindowAnimator>(
            WindowAnimator::Context{.accessibility = windows.accessibility,
                                    .screens = windows.screens,
                                    .loop = windows.mainLoop,
                                    .queue = queue,
                                    .log = windows.log});
    });
    services.provide<SnapShortcuts>([&services, windows] {
        return std::make_unique<SnapShortcuts>(
            SnapShortcuts::Context{.platform = windows,
                                   .preferences = services.preferences(),
                                   .animator = services.get<WindowAnimator>(),
                                   .hotkeys = services.get<HotkeyCenter>()});
    });
    services.provide<SystemTiling>([windows] {
        return std::make_unique<SystemTiling>(SystemTiling::Context{
            .defaults = windows.defaults, .loop = windows.mainLoop, .workspace = windows.workspace});
    });
}

} // namespace pierwick
