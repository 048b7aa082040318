// The app's scenes on the offscreen platform with this OS's status bar: no window until one is asked
// for, the application menu in the settings window, the app's keys in every window of the app while the
// status item's menu exists, that menu as the app holds it, and a reopen that opens Settings.

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/app/AppDelegate.h"
#include "Pierwick/app/PierwickApp.h"
#include "Pierwick/app/SettingsOpener.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/guide/OnboardingWindowController.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Platform/Host/QtStatusBar.h"
#include "Platform/Sim/SimAppAttest.h"
#include "Platform/Sim/SimHttp.h"
#include "support/OffscreenApp.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {

struct AppScenes : ::testing::Test {
    AppScenes() {
        sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
        sim.accessibilityTrust.setTrusted(true);
        services.get<AccessibilityMonitor>().refresh();
        sim.loop.runPending();
    }

    // The window comes forward and takes the keys, as a click on it would do.
    static void activate(QWidget& window) {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &window);
    }
    static void press(QWidget& window, Qt::Key key) { QTest::keyClick(&window, key, Qt::ControlModifier); }

    QApplication& app = offscreenApp(); // before anything of Qt's below
    SimPlatform sim;
    host::QtStatusBar statusBar{[](const std::string& symbol) {
        return SystemSymbol::icon(QString::fromStdString(symbol), QApplication::palette());
    }};
    // The simulated platform with this OS's status bar in place of the simulated one.
    platform::Platform platform{.mainLoop = sim.loop,
                                .defaults = sim.defaults,
                                .notifications = sim.notifications,
                                .log = sim.log,
                                .bundle = sim.bundle,
                                .processes = sim.processes,
                                .containerPreferences = sim.containerPreferences,
                                .workspace = sim.workspace,
                                .screens = sim.desktop.screens,
                                .accessibility = sim.desktop.accessibility,
                                .windowServer = sim.desktop.windowServer,
                                .screenCapture = sim.desktop.screenCapture,
                                .calendar = sim.desktop.calendar,
                                .hotKeys = sim.desktop.hotKeys,
                                .keyboardLayout = sim.desktop.keyboardLayout,
                                .accessibilityTrust = sim.accessibilityTrust,
                                .events = sim.events,
                                .serviceManagement = sim.serviceManagement,
                                .statusBar = statusBar,
                                .appearance = sim.appearance,
                                .pasteboard = sim.pasteboard,
                                .sound = sim.sound,
                                .dockControl = sim.desktop.dock,
                                .serialQueues = sim.serialQueues};
    TestServices services{platform};
    sim::SimHttp http{sim.loop};
    sim::SimAppAttest attest{sim.loop};
    int quits = 0;
    PierwickApp scenes{services, {http, attest}, [this] { ++quits; }};

    QMenu& statusMenu() { return *statusBar.menu(1); }
};

TEST_F(AppScenes, NoWindowIsBuiltUntilOneIsAsked) {
    EXPECT_FALSE(scenes.hasSettingsWindow());
    EXPECT_FALSE(scenes.hasFeedbackWindow());
    EXPECT_FALSE(PierwickApp::hasVisibleWindows());
    SettingsOpener::open();
    EXPECT_TRUE(scenes.hasSettingsWindow());
    EXPECT_TRUE(scenes.settingsWindow().isVisible());
    EXPECT_FALSE(scenes.hasFeedbackWindow());
    scenes.settingsWindow().close();
}

TEST_F(AppScenes, TheSettingsWindowCarriesTheApplicationMenu) {
    QMenuBar& bar = scenes.mainMenu();
    EXPECT_EQ(bar.window(), &scenes.settingsWindow());
    auto menus = bar.actions();
    ASSERT_EQ(menus.size(), 2);
    std::vector<std::pair<QString, QKeySequence>> items;
    for (QAction* a : menus[0]->menu()->actions())
        if (!a->isSeparator()) items.emplace_back(a->text(), a->shortcut());
    EXPECT_EQ(items,
              (std::vector<std::pair<QString, QKeySequence>>{{"About Pierwick", {}},
                                                             {"Check for Updates…", {}},
                                                             {"Settings…", QKeySequence("Ctrl+,")},
                                                             {"Quit Pierwick", QKeySequence("Ctrl+Q")}}));
    EXPECT_EQ(menus[1]->text(), "Window");
    EXPECT_EQ(menus[1]->menu()->actions().first()->text(), "Show Welcome");
}

// Ctrl+, opens Settings, Ctrl+W closes the window and Ctrl+Q quits, in every window of the app,
// while the status item's menu (with the same keys in its rows) exists.
TEST_F(AppScenes, TheAppsKeysWorkInEveryWindowWithTheStatusMenuThere) {
    ASSERT_EQ(statusMenu().actions().size(), 10);
    ASSERT_EQ(statusMenu().actions()[6]->shortcut(), QKeySequence("Ctrl+,"));

    scenes.openWindow("feedback");
    QWidget& feedback = scenes.feedbackWindow();
    activate(feedback);
    press(feedback, Qt::Key_Comma);
    EXPECT_TRUE(scenes.settingsWindow().isVisible());
    QWidget& settings = scenes.settingsWindow();
    activate(settings);
    press(settings, Qt::Key_W);
    EXPECT_FALSE(settings.isVisible());
    activate(feedback);
    press(feedback, Qt::Key_Q);
    EXPECT_EQ(quits, 1);

    // A window made elsewhere in the app (the first-run guide) has them too.
    OnboardingWindowController guide;
    guide.show();
    activate(*guide.window());
    press(*guide.window(), Qt::Key_Comma);
    EXPECT_TRUE(settings.isVisible());
    activate(*guide.window());
    press(*guide.window(), Qt::Key_W);
    EXPECT_EQ(guide.window(), nullptr);
    EXPECT_TRUE(services.preferences().hasCompletedOnboarding.get());
    activate(settings);
    press(settings, Qt::Key_Q);
    EXPECT_EQ(quits, 2);
    settings.close();
    feedback.close();
}

// The app's own status menu: its rows with their symbols, keys and check marks, following a change
// made elsewhere while it is open.
TEST_F(AppScenes, TheStatusMenuFollowsASettingChangedWhileItIsOpen) {
    QMenu& menu = statusMenu();
    auto rows = menu.actions();
    EXPECT_EQ(rows[0]->text(), "Dock Previews");
    EXPECT_TRUE(rows[0]->isChecked());
    EXPECT_EQ(rows[9]->shortcut(), QKeySequence("Ctrl+Q"));
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    services.preferences().previewsEnabled.set(false);
    sim.loop.runPending();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.actions(), rows);
    EXPECT_TRUE(rows[0]->isCheckable());
    EXPECT_FALSE(rows[0]->isChecked());
    menu.hide();
}

TEST_F(AppScenes, AReopenOpensSettingsWhateverIsShown) {
    LoginItem loginItem({.workspace = sim.workspace,
                         .services = sim.serviceManagement,
                         .processes = sim.processes,
                         .bundle = sim.bundle,
                         .loop = sim.loop,
                         .log = sim.log,
                         .defaults = services.appDefaults(),
                         .runLoopFor = {}});
    AppDelegate delegate({.services = services,
                          .loginItem = loginItem,
                          .restoreLeftoverAutoHide = {},
                          .createUpdater = {},
                          .createController = {},
                          .openSettings = [] { SettingsOpener::open(); }});
    for (bool visible : {false, true}) {
        scenes.settingsWindow().hide();
        EXPECT_TRUE(delegate.applicationShouldHandleReopen(visible));
        EXPECT_TRUE(scenes.settingsWindow().isVisible());
    }
    scenes.settingsWindow().close();
}

} // namespace
} // namespace pierwick::test
