#pragma once
// The app's features assembled by the executable's own functions: the shared services over the
// app's platform, the window features over the windows' platform, and the Dock features and now
// playing over a simulated desktop, then the feature controller started.

#include "support/SimPlatform.h"

#include "Pierwick/app/AppController.h"
#include "Pierwick/app/AppFeatures.h"
#include "Pierwick/app/SharedServices.h"
#include "Platform/Sim/SimHttp.h"
#include "Platform/Sim/SimMusicPlayers.h"

#include <memory>

namespace pierwick::test {

struct AssembledApp {
    struct NoPictures final : platform::PictureDecoder {
        std::optional<platform::Picture> decode(const std::vector<std::uint8_t>&, int, int) override {
            return std::nullopt;
        }
    };

    // `app`: the app's own platform (its services'); `windows`: the window features'; `dock`: the
    // desktop of the Dock's applications. All outlive this.
    AssembledApp(platform::Platform& app, platform::Platform& windows, SimPlatform& dock)
        : app(app), windows(windows), dock(dock), services(app) {}

    void provideServices() { provideSharedServices(services, windows, dock.platform); }
    void start() {
        features = std::make_unique<AppFeatures>(
            AppFeatures::Context{.app = app,
                                 .windows = windows,
                                 .dock = {.dock = dock.platform,
                                          .services = services,
                                          .players = players,
                                          .playerNotifications = playerNotifications,
                                          .http = http,
                                          .pictures = pictures},
                                 .services = services,
                                 .openSettings = [] {},
                                 .quit = [] {}});
        features->makeController();
        AppController::shared().start();
    }

    platform::Platform& app;
    platform::Platform& windows;
    SimPlatform& dock;
    sim::SimNotifications playerNotifications{dock.loop};
    sim::SimMusicPlayers players{dock.desktop, playerNotifications};
    sim::SimHttp http{dock.loop};
    NoPictures pictures;
    Services services;
    std::unique_ptr<AppFeatures> features;
};

} // namespace pierwick::test
