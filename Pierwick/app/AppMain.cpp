// The application's composition root on this OS. Loaded by MacOS/Pierwick, which calls
// pierwick_app_main.

#include "Pierwick/app/AppController.h"
#include "Pierwick/app/AppDelegate.h"
#include "Pierwick/app/AppDesktop.h"
#include "Pierwick/app/AppFeatures.h"
#include "Pierwick/app/PierwickApp.h"
#include "Pierwick/app/RunEnding.h"
#include "Pierwick/app/SettingsOpener.h"
#include "Pierwick/app/SharedServices.h"
#include "Pierwick/core/AppPresence.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/dock/DockWatchdog.h"
#include "Pierwick/menubar/MenuBarAssembly.h"
#include "Pierwick/menubar/MenuBarServices.h"
#include "Pierwick/updates/UpdateEngine.h"
#include "Pierwick/updates/UpdateWindow.h"
#include "Pierwick/updates/Updater.h"
#include "Platform/Host/UserFolders.h"

#include <QApplication>
#include <QIcon>

#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

using namespace pierwick;

namespace {

// Handles what came in while the launch waits for an older copy to let go of the run marker; the
// wait itself is on the marker, which is taken the moment it is free.
void handleWaiting(double seconds) {
    QApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(seconds * 1000));
}

void provideServices(Services& services, AppDesktop& desktop, UpdateWindow& updateWindow) {
    provideSharedServices(
        services, desktop.windows(), desktop.dock(),
        UpdateEngine::factory(desktop.app(), desktop.http, services.appDefaults(), updateWindow));
    provideMenuBarServices(services, desktop.app(), desktop.files,
                           MenuBarServices::backupFolderIn(host::UserFolders::dataHome()),
                           [] { QApplication::beep(); });
}

AppFeatures::Context featuresContext(Services& services, AppDesktop& desktop) {
    return {.app = desktop.app(),
            .windows = desktop.windows(),
            .dock = {.dock = desktop.dock(),
                     .services = services,
                     .players = desktop.players,
                     .playerNotifications = desktop.playerNotifications,
                     .http = desktop.http,
                     .pictures = desktop.pictures},
            .services = services,
            .openSettings = [] { SettingsOpener::open(); },
            .quit = [] { QApplication::quit(); }};
}

// The features are made by the launch sequence, so a copy that stands down makes none.
AppDelegate::Context delegateContext(Services& services, LoginItem& loginItem, AppDesktop& desktop,
                                     std::unique_ptr<AppFeatures>& features) {
    return {.services = services,
            .loginItem = loginItem,
            .restoreLeftoverAutoHide =
                [&services, &desktop] {
                    DockWatchdog::restoreLeftoverAutoHide({.preferences = services.preferences(),
                                                           .defaults = services.appDefaults(),
                                                           .dock = desktop.desktop.dock,
                                                           .log = desktop.log});
                },
            .createUpdater = [&services] { services.get<Updater>(); },
            .createController =
                [&services, &desktop, &features] {
                    features = std::make_unique<AppFeatures>(featuresContext(services, desktop));
                    features->makeController();
                },
            .openSettings = [] { SettingsOpener::open(); }};
}

// The login entries of a bundle that was moved start this copy from now on. A copy that runs goes on
// whatever came of it.
void followBundle(AppDesktop& desktop) {
    Logger login(desktop.log, "loginitem");
    for (const auto& message : desktop.serviceManagement.followBundle(
             {platform::ServiceRef::mainApp(), platform::ServiceRef::agent(LoginItem::kAgentPlistName)}))
        login.notice("%{public}s", {message});
}

// Checks in as the running app; the exit status when this copy must not run (a copy that started in
// the same instant won, or there is no safe place to tell).
std::optional<int> checkIn(AppDesktop& desktop) {
    if (AppPresence::claim(desktop.processes)) return std::nullopt;
    Logger launch(desktop.log, "launch");
    std::string problem;
    if (host::HostProcesses::runtimeFolder(&problem).empty()) {
        // Without a safe place for the marker no one can tell whether another copy runs.
        launch.error("Can't keep track of running copies: %{public}s; not starting.", {problem});
        return 1;
    }
    auto holder = desktop.processes.markerHolder(AppPresence::kMarker);
    launch.notice("Another Pierwick (pid %{public}d) is running; standing down.",
                  {holder ? std::to_string(*holder) : std::string("?")});
    if (holder) desktop.workspace.activate(*holder, false);
    return 0;
}

// The app's icon in every window: the chosen picture, or the bundle's own when none is chosen ("").
void showIcon(const platform::Bundle& bundle, const std::string& picture) {
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(picture.empty() ? bundle.iconFilePath() : picture)));
}

// The app's windows come forward when it activates, another copy's start is a reopen, and the app's
// icon follows the chosen one.
void followWorkspace(AppDesktop& desktop, PierwickApp& scenes, AppDelegate& delegate) {
    desktop.workspace.onActivate = [&scenes] { scenes.bringForward(); };
    desktop.workspace.onActivationRequest = [&delegate] {
        delegate.applicationShouldHandleReopen(PierwickApp::hasVisibleWindows());
    };
    desktop.workspace.onIconImageChange = [&bundle = desktop.app().bundle](const std::string& path) {
        showIcon(bundle, path);
    };
}

// Without a tray the app's status item is nowhere to be seen: its settings window is the way in. A
// start by the crash-recovery helper (in the background) brings back what ran, without a window.
void openSettingsWithoutTray(AppDesktop& desktop, bool openedInBackground) {
    if (desktop.statusBar.hasTray() || openedInBackground) return;
    Logger(desktop.log, "launch").notice("This desktop shows no status items; opening Settings.");
    SettingsOpener::open();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pierwick_app_main(int argc, char** argv) {
    // Read before any thread starts: the mark leaves the environment here.
    const bool openedInBackground = host::HostWorkspace::takeOpenedInBackground();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // Connects to the X display, when there is one, only now that Qt's application exists.
    AppDesktop desktop;
    // Until a picture is chosen, as the system shows a bundle's icon for its app.
    showIcon(desktop.app().bundle, "");
    UpdateWindow updateWindow;
    Services services(desktop.app());
    provideServices(services, desktop, updateWindow);
    std::unique_ptr<AppFeatures> features;
    auto& p = desktop.app();
    LoginItem loginItem({.workspace = p.workspace,
                         .services = p.serviceManagement,
                         .processes = p.processes,
                         .bundle = p.bundle,
                         .loop = p.mainLoop,
                         .log = p.log,
                         .defaults = services.appDefaults(),
                         .runLoopFor = handleWaiting});
    AppDelegate delegate(delegateContext(services, loginItem, desktop, features));

    // Before any window, status item or service: a copy that stands down shows nothing. The run
    // marker is claimed before the run is marked unclean, so only a copy that runs marks it; and a quit
    // signal is a clean quit from before then.
    RunEnding::install(app, desktop.loop, host::HostDefaults::defaultFolder());
    std::optional<int> standsDown;
    // Once this copy runs, the first thing it says is which desktop the window features use.
    if (!delegate.prepareLaunch([&] {
            if ((standsDown = checkIn(desktop))) return false;
            RunEnding::begin(delegate);
            desktop.announce();
            followBundle(desktop);
            return true;
        }))
        return standsDown.value_or(0);
    desktop.joinBus();

    auto* menuBar = services.find<MenuBarServices>();
    PierwickApp scenes(
        services, {.http = desktop.http, .appAttest = desktop.appAttest}, [] { QApplication::quit(); },
        [menuBar] { return !menuBar || menuBar->visibility.ownIconShown(); });
    followWorkspace(desktop, scenes, delegate);

    delegate.applicationDidFinishLaunching();
    // The X connection logs its loss. A display that has gone ends the session: a clean quit. One
    // that only closed this connection stops the window features; everything else keeps running.
    desktop.onWindowsLost([&services, &desktop](bool displayGone) {
        if (displayGone) {
            Logger(desktop.log, "launch").notice("The X display has gone; the session is over: quitting.");
            QApplication::quit();
        } else if (auto* controller = services.find<AppController>()) {
            controller->stopWindowFeatures();
        }
    });
    openSettingsWithoutTray(desktop, openedInBackground);
    return RunEnding::run();
}
