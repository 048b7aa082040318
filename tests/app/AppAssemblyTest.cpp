// The whole app on the simulated desktop, assembled by the same functions the executable uses: every
// feature whose switch is on starts, and menu-bar management only where the system supports it.

#include "menubar/MenuBarScene.h"
#include "support/OffscreenApp.h"

#include "Pierwick/app/AppController.h"
#include "Pierwick/app/AppFeatures.h"
#include "Pierwick/app/SharedServices.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/menubar/MenuBarAssembly.h"
#include "Pierwick/menubar/MenuBarHider.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Platform/Sim/SimHttp.h"
#include "Platform/Sim/SimMusicPlayers.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {

struct NoPictures final : platform::PictureDecoder {
    std::optional<platform::Picture> decode(const std::vector<std::uint8_t>&, int, int) override { return std::nullopt; }
};

struct WholeApp {
    MenuBarScene scene;
    SimPlatform& sim = scene.sim;
    sim::SimNotifications playerNotifications{sim.loop};
    sim::SimMusicPlayers players{sim.desktop, playerNotifications};
    sim::SimHttp http{sim.loop};
    NoPictures pictures;
    Services services{sim.platform};

    WholeApp(bool switchesOn, bool containersSupported) {
        offscreenApp();
        sim.desktop.permissions.accessibility = true;
        sim.containerPreferences.found = containersSupported;
        scene.grantBoth();
        Preferences& p = services.preferences();
        for (auto* setting : {&p.previewsEnabled, &p.snappingEnabled, &p.snapShortcutsEnabled,
                              &p.modifierDragEnabled, &p.dockActionsEnabled, &p.menuBarHiderEnabled})
            setting->set(switchesOn);
    }

    void launch() {
        provideSharedServices(services, sim.platform, sim.platform);
        provideMenuBarServices(services, sim.platform, scene.files, scene.context.backupFolder, [] {});
        features = std::make_unique<AppFeatures>(AppFeatures::Context{
            sim.platform,
            {sim.platform, services, players, playerNotifications, http, pictures},
            services,
            [] {},
            [] {}});
        features->makeController();
        AppController::shared().start();
        sim.loop.advance(1);
    }

    std::unique_ptr<AppFeatures> features;
};

TEST(AppAssembly, EveryFeatureWhoseSwitchIsOnStarts) {
    struct Case {
        bool switchesOn, containersSupported, hider;
    };
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "switches " << c.switchesOn << ", containers " << c.containersSupported);
        WholeApp app(c.switchesOn, c.containersSupported);
        app.launch();
        AppController& controller = AppController::shared();
        const auto handlers = controller.eventTap().order();
        const std::vector<std::string> expected =
            c.switchesOn ? std::vector<std::string>{AppController::kModifierDragHandler, AppController::kDockActionsHandler}
                         : std::vector<std::string>{};
        EXPECT_EQ(handlers, expected);
        EXPECT_EQ(controller.eventTap().isTapping(), c.switchesOn);
        // The previews' click monitor and edge snapping's drag monitor.
        EXPECT_EQ(app.sim.events.monitorCount(), c.switchesOn ? 2u : 0u);
        EXPECT_EQ(SnapShortcuts::shared().isRunning.get(), c.switchesOn);
        EXPECT_EQ(app.sim.statusBar.itemNamed(MenuBarHider::kAutosaveName) != nullptr, c.hider);
    }
}

} // namespace
} // namespace pierwick::test
