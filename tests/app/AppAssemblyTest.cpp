// The whole app on the simulated desktop, assembled by the same functions the executable uses: every
// feature whose switch is on starts, and menu-bar management only where the system supports it;
// the status reports the Screen Recording permission, and a Dock preview shows its windows' pictures.

#include "menubar/MenuBarScene.h"
#include "support/AssembledApp.h"
#include "support/OffscreenApp.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/dock/WindowTile.h"
#include "Pierwick/menubar/MenuBarAssembly.h"
#include "Pierwick/menubar/MenuBarHider.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Platform/Sim/SimDockApp.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {

struct WholeApp {
    MenuBarScene scene;
    SimPlatform& sim = scene.sim;
    AssembledApp assembled{sim.platform, sim.platform, sim};
    Services& services = assembled.services;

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
        assembled.provideServices();
        provideMenuBarServices(services, sim.platform, scene.files, scene.context.backupFolder, [] {});
        assembled.start();
        sim.loop.advance(1);
    }
};

TEST(AppAssembly, EveryFeatureWhoseSwitchIsOnStarts) {
    struct Case {
        bool switchesOn, containersSupported, hider;
    };
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "switches " << c.switchesOn << ", containers " << c.containersSupported);
        WholeApp app(c.switchesOn, c.containersSupported);
        app.launch();
        AppController& controller = AppController::shared();
        const auto handlers = controller.eventTap().order();
        const std::vector<std::string> expected =
            c.switchesOn ? std::vector<std::string>{AppController::kModifierDragHandler,
                                                    AppController::kDockActionsHandler}
                         : std::vector<std::string>{};
        EXPECT_EQ(handlers, expected);
        EXPECT_EQ(controller.eventTap().isTapping(), c.switchesOn);
        // The previews' click monitor and edge snapping's drag monitor.
        EXPECT_EQ(app.sim.events.monitorCount(), c.switchesOn ? 2u : 0u);
        EXPECT_EQ(app.services.get<SnapShortcuts>().isRunning.get(), c.switchesOn);
        EXPECT_EQ(app.sim.statusBar.itemNamed(MenuBarHider::kAutosaveName) != nullptr, c.hider);
    }
}

TEST(AppAssembly, TheStatusReportsTheScreenRecordingPermission) {
    for (bool granted : {true, false}) {
        WholeApp app(true, false);
        app.sim.desktop.permissions.screenRecording = granted;
        app.launch();
        auto snapshot = app.services.appDefaults().object(AppController::kSnapshotKey);
        ASSERT_TRUE(snapshot && snapshot->isDictionary());
        EXPECT_EQ(*snapshot->find("screenRecording"), platform::Value(granted));
    }
}

// The Dock's desktop apart from the app's: the previews' click monitor is installed and removed on
// the Dock's events, whose pointer it compares with the Dock's icons; edge snapping's drag monitor
// stays on the windows' events.
TEST(AppAssembly, EachMonitorIsOnTheDesktopOfItsFeature) {
    offscreenApp();
    SimPlatform app, dock;
    app.desktop.permissions.accessibility = true;
    AssembledApp assembled{app.platform, app.platform, dock};
    assembled.provideServices();
    assembled.start();
    app.loop.advance(1);
    EXPECT_EQ(dock.events.monitorCount(), 1u);
    EXPECT_EQ(app.events.monitorCount(), 1u);

    assembled.services.preferences().previewsEnabled.set(false);
    app.loop.advance(1);
    EXPECT_EQ(dock.events.monitorCount(), 0u);
    EXPECT_EQ(app.events.monitorCount(), 1u);
}

// The Dock of the simulated desktop with Mail running and its window; the pointer rests on Mail's
// icon and the preview panel shows the window with its picture, as the app grants Screen Recording.
TEST(AppAssembly, ADockPreviewShowsTheWindowsPictures) {
    WholeApp app(true, false);
    auto& sim = app.sim;
    sim.desktop.permissions.screenRecording = true;
    sim.desktop.dock.preferences = &sim.defaults;
    sim.desktop.dock.start(sim.workspace.launch(sim::SimDockApp::application()));
    sim::SimApp mail;
    mail.name = "Mail";
    mail.bundleIdentifier = "com.apple.mail";
    mail.bundlePath = "/Applications/Mail.app";
    mail.executablePath = "/Applications/Mail.app/Contents/MacOS/Mail";
    const platform::TopLeftRect icon{400, 830, 60, 60};
    sim.desktop.dock.addItem(sim::SimDockApp::applicationItem("Mail", mail.bundlePath, icon));
    sim::SimWindow inbox;
    inbox.pid = sim.workspace.launch(mail);
    inbox.title = "Inbox";
    inbox.frame = {100, 100, 800, 500};
    sim.desktop.windowServer.addWindow(inbox);
    app.launch();

    platform::InputEvent rest;
    rest.type = platform::InputEvent::mouseMoved;
    rest.location = {icon.x + icon.width / 2, icon.y + icon.height / 2};
    sim.events.inject(rest);
    auto tiles = [] {
        std::vector<WindowTile*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                for (QWidget* child : w->findChildren<QWidget*>()) // tiles have no meta-object of their own
                    if (auto* tile = dynamic_cast<WindowTile*>(child); tile && tile->isVisible())
                        shown.push_back(tile);
        return shown;
    };
    for (int i = 0; i < 2000 && (tiles().empty() || !tiles().front()->hasPicture()); ++i)
        sim.loop.advance(0.001);
    auto shown = tiles();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->window().title, "Inbox");
    EXPECT_TRUE(shown.front()->hasPicture());
}

} // namespace
} // namespace pierwick::test
