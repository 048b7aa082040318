#pragma once
// The Dock features of one run, assembled over the desktop of the Dock's applications: the Dock
// observer, the previews with their panel, the Dock actions and now playing.

#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/dock/DockActionPerformer.h"
#include "Pierwick/dock/ScriptRunner.h"

#include "Platform/Http.h"
#include "Platform/PictureDecoder.h"
#include "Platform/Ports.h"
#include "Platform/Scripting.h"

#include <memory>

namespace pierwick {

class NowPlayingService;

class DockFeatures {
  public:
    struct Context {
        // Its workspace lists the Dock's applications.
        platform::Ports<platform::MainLoop, platform::Log, platform::SerialQueues, platform::Defaults,
                        platform::Events, platform::Screens, platform::Workspace, platform::Accessibility,
                        platform::WindowServer, platform::DockControl, platform::Calendar>
            dock;
        Services& services;
        platform::Scripting& players;
        // Where the players post their playback notifications.
        platform::DistributedNotifications& playerNotifications;
        platform::Http& http;
        platform::PictureDecoder& pictures;
    };

    explicit DockFeatures(Context context);
    ~DockFeatures();
    DockFeatures(const DockFeatures&) = delete;
    DockFeatures& operator=(const DockFeatures&) = delete;

    // Adds a new observer, previews and Dock actions, and the run's now playing, to `features`.
    void addTo(ControlledFeatures& features);

  private:
    Context c_;
    std::unique_ptr<platform::SerialQueue> scriptQueue_;
    ScriptRunner scripts_;
    std::shared_ptr<NowPlayingService> nowPlaying_;
    DockActionPerformer performer_;
};

} // namespace pierwick
