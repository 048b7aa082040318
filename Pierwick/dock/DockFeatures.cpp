/*
 * Wires the Dock features together and hands them to the shared feature set. The constructor
 * builds what the features have in common: the script queue and runner, the now-playing service
 * and the action performer. addTo() then creates one observer and passes it to both the preview
 * coordinator and the action controller, so they work from the same hovered item. Several links
 * are plain references or pointers, so this object and the services have to outlive the features
 * that use them.
 */
#include "Pierwick/dock/DockFeatures.h"

#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowThumbnailer.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/dock/CalendarService.h"
#include "Pierwick/dock/DockActionController.h"
#include "Pierwick/dock/DockObserver.h"
#include "Pierwick/dock/NowPlayingService.h"
#include "Pierwick/dock/PreviewCoordinator.h"
#include "Pierwick/dock/PreviewPanel.h"
#include "Pierwick/ui/Accent.h"

namespace pierwick {

// Each step uses the one before: `scripts_` runs on the queue and `nowPlaying_` receives
// `scripts_`. Members are initialized in the order of their declaration, not of this list, so the
// declarations must keep that order.
DockFeatures::DockFeatures(Context context)
    : c_(context), scriptQueue_(c_.dock.serialQueues.make(ScriptRunner::kQueueLabel)),
      scripts_(c_.players, *scriptQueue_, c_.dock.mainLoop),
      nowPlaying_(std::make_shared<NowPlayingService>(
          NowPlayingService::Context{.mainLoop = c_.dock.mainLoop,
                                     .workspace = c_.dock.workspace,
                                     .notifications = c_.playerNotifications,
                                     .http = c_.http,
                                     .pictures = c_.pictures,
                                     .scripts = scripts_})),
      performer_(c_.dock.events, c_.dock.dockControl) {}

DockFeatures::~DockFeatures() = default;

// Fills in four entries of `features`: the observer, now playing, the previews and the Dock
// actions. Calling it again replaces them with new objects, except `nowPlaying_`, which is shared
// from this object.
void DockFeatures::addTo(ControlledFeatures& features) {
    const auto& dock = c_.dock;
    Services& services = c_.services;
    // Held by a shared pointer here, but the action controller keeps only a reference to it.
    // `features.dockObserver` therefore has to keep the observer alive for as long as that
    // controller is in use.
    auto observer = std::make_shared<DockObserver>(DockObserver::Context{
        .accessibility = dock.accessibility, .workspace = dock.workspace, .loop = dock.mainLoop});
    features.dockObserver = observer;
    // The feature set shares ownership, whereas the coordinator below gets a bare pointer to the
    // same service.
    features.nowPlaying = nowPlaying_;
    features.previews = std::make_shared<PreviewCoordinator>(
        PreviewCoordinator::Context{.platform = dock,
                                    .preferences = services.preferences(),
                                    .defaults = services.appDefaults(),
                                    .content = services.get<ShareableContentCache>(),
                                    .thumbnailer = services.get<WindowThumbnailer>(),
                                    .nowPlaying = nowPlaying_.get(),
                                    .calendar = &services.get<CalendarService>()},
        *observer, [dock, &services](PreviewModel& model) {
            // Runs when the coordinator asks for a panel, not during addTo(), so preferences and
            // accent are looked up at that time. The lambda holds its own copy of `dock` but only
            // a reference to `services`.
            return std::make_unique<PreviewPanel>(model,
                                                  PreviewView::Context{.platform = dock,
                                                                       .preferences = services.preferences(),
                                                                       .accent = services.get<Accent>()});
        });
    // `performer_` is a member of this object and is passed by reference, so the controller and
    // its delayed actions depend on this object staying alive.
    features.dockActions = std::make_shared<DockActionController>(
        DockActionController::Context{.accessibility = dock.accessibility,
                                      .workspace = dock.workspace,
                                      .mainLoop = dock.mainLoop,
                                      .preferences = services.preferences(),
                                      .dockObserver = *observer,
                                      .performer = performer_});
}

} // namespace pierwick
