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

DockFeatures::DockFeatures(Context context)
    : c_(context), scriptQueue_(c_.dock.serialQueues.make(ScriptRunner::kQueueLabel)),
      scripts_(c_.players, *scriptQueue_, c_.dock.mainLoop),
      nowPlaying_(std::make_shared<NowPlayingService>(NowPlayingService::Context{
          c_.dock.mainLoop, c_.dock.workspace, c_.playerNotifications, c_.http, c_.pictures, scripts_})),
      performer_(c_.dock.events, c_.dock.dockControl) {}

DockFeatures::~DockFeatures() = default;

void DockFeatures::addTo(ControlledFeatures& features) {
    const auto& dock = c_.dock;
    Services& services = c_.services;
    auto observer = std::make_shared<DockObserver>(
        DockObserver::Context{dock.accessibility, dock.workspace, dock.mainLoop});
    features.dockObserver = observer;
    features.nowPlaying = nowPlaying_;
    features.previews = std::make_shared<PreviewCoordinator>(
        PreviewCoordinator::Context{dock, services.preferences(), services.appDefaults(),
                                    services.get<ShareableContentCache>(), services.get<WindowThumbnailer>(),
                                    nowPlaying_.get(), &services.get<CalendarService>()},
        *observer, [dock, &services](PreviewModel& model) {
            return std::make_unique<PreviewPanel>(
                model, PreviewView::Context{dock, services.preferences(), services.get<Accent>()});
        });
    features.dockActions = std::make_shared<DockActionController>(DockActionController::Context{
        dock.accessibility, dock.workspace, dock.mainLoop, services.preferences(), *observer, performer_});
}

} // namespace pierwick
