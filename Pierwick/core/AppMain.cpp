// The application's composition root on this OS: real defaults, notifications, processes, bundle,
// log, workspace and launch services; Qt's event loop; a simulated desktop for Accessibility,
// input and the rest. Loaded by MacOS/Pierwick, which calls pierwick_app_main.

#include "AppController.h"
#include "AppDelegate.h"
#include "AppPresence.h"
#include "LoginItem.h"
#include "PierwickApp.h"
#include "Preferences.h"
#include "Services.h"
#include "SettingsOpener.h"
#include "UpdateEngine.h"
#include "UpdateWindow.h"
#include "Updater.h"
#include "Pierwick/menus/OnboardingWindowController.h"
#include "Pierwick/menubar/MenuBarHider.h"
#include "Pierwick/menubar/MenuBarPresence.h"
#include "Pierwick/menubar/MenuBarServices.h"
#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/dock/DockActionController.h"
#include "Pierwick/dock/DockObserver.h"
#include "Pierwick/dock/DockWatchdog.h"
#include "Pierwick/dock/PreviewCoordinator.h"
#include "Pierwick/dock/PreviewPanel.h"
#include "Pierwick/dock/NowPlayingService.h"
#include "Pierwick/dock/ScriptRunner.h"
#include "Pierwick/windows/ModifierDragController.h"
#include "Pierwick/windows/SnapController.h"
#include "Pierwick/windows/SnapOverlayPanel.h"
#include "Pierwick/windows/SnapShortcutsFeature.h"

#include "Platform/Host/DBusNotifications.h"
#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostContainerPreferences.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostFileAccess.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Host/HostServiceManagement.h"
#include "Platform/Host/HostWorkspace.h"
#include "Platform/Host/QtAppearance.h"
#include "Platform/Host/QtPasteboard.h"
#include "Platform/Host/QtSound.h"
#include "Platform/Host/QtHttp.h"
#include "Platform/Host/QtMainLoop.h"
#include "Platform/Host/QtStatusBar.h"
#include "Platform/Host/StderrLog.h"
#include "Platform/Host/UnsupportedAppAttest.h"
#include "Platform/Sim/SimAccessibilityTrust.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimEvents.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Platform/Sim/SimSerialQueue.h"
#include "Platform/Sim/SimMusicPlayers.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Host/QtPictureDecoder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QIcon>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace pierwick;

namespace {

// Read end first, write end second. It is global because a signal handler is given no context of
// its own.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed: write is one, Qt's quit
// is not. The byte's value means nothing. If the pipe is full the byte is dropped, which does no
// harm, as the bytes already waiting wake the notifier.
void onQuitSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the app as a quit from its menu does.
void quitOnSignals(QApplication& app) {
    // Without a pipe the function leaves before installing the handlers, so both signals keep
    // their previous effect. Non-blocking mode lets the draining loop below end and keeps the
    // handler from ever waiting; close-on-exec keeps both ends out of programs the app executes.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buf[16];
        // The pipe must be emptied, or the notifier would fire again for the same bytes. Several
        // signals that arrive together become a single quit.
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        QApplication::quit();
    });
    // The handlers come last, when the pipe and its notifier exist, so an early signal has
    // somewhere to go.
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Lets system calls interrupted by the signal resume where they can, instead of failing with
    // EINTR in unrelated code.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace

// Builds the whole application from local objects that refer to each other, so the order of
// declaration matters: each object comes after those it uses, and on return they are destroyed in
// reverse. C linkage and default visibility let the executable find this function by its plain
// name. It ends in one of three ways: the launch is refused, another copy holds the claim, or the
// event loop returns its status.
extern "C" __attribute__((visibility("default"))) int pierwick_app_main(int argc, char** argv) {
    // Comes first because the Qt objects below need it, and so it is also the last to be
    // destroyed.
    QApplication app(argc, argv);
    // The app goes on working from the menu bar with no window open, so closing the last one must
    // not end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);

    host::QtMainLoop loop;
    host::HostProcesses processes;
    host::HostBundle bundle(host::HostBundle::startedExecutablePath());
    host::HostDefaults store(host::HostDefaults::defaultFolder());
    host::DBusNotifications notifications(&loop);
    host::StderrLog log;
    host::HostContainerPreferences containers;
    host::HostWorkspace workspace(processes, bundle, notifications, loop);
    host::HostServiceManagement serviceManagement(bundle, host::HostDefaults::defaultFolder() + "/LaunchServices");
    host::QtStatusBar statusBar(bundle.resourcesPath() + "/Symbols");
    host::QtAppearance appearance;
    host::QtPasteboard pasteboard;
    host::QtSound sound;

    // The desktop this OS lacks: the user has granted this app the Accessibility permission there.
    sim::SimDesktop desktop(loop);
    desktop.permissions.accessibility = true;
    sim::SimAccessibilityTrust trust(desktop, notifications);
    sim::SimEvents events(desktop);
    // The simulated world lives on the main loop, and so does the work of its serial queues.
    sim::SimSerialQueues serialQueues(loop);

    // Both platforms name the same ports and differ only in the workspace passed in. The list is
    // matched by position, so its order must follow platform::Platform.
    auto platformWith = [&](platform::Workspace& applications) {
        return platform::Platform{loop,
                                store,
                                notifications,
                                log,
                                bundle,
                                processes,
                                containers,
                                applications,
                                desktop.screens,
                                desktop.accessibility,
                                desktop.windowServer,
                                desktop.screenCapture,
                                desktop.calendar,
                                desktop.hotKeys,
                                desktop.keyboardLayout,
                                trust,
                                events,
                                serviceManagement,
                                statusBar,
                                appearance,
                                pasteboard,
                                sound,
                                desktop.dock,
                                serialQueues};
    };
    platform::Platform platform = platformWith(workspace);
    // The app itself runs among the host's processes (single instance needs that), but the Dock, its
    // applications and their windows live in the simulated desktop. The Dock features (the observer,
    // the previews, focusing a window, the Dock actions) see the applications through the desktop's
    // workspace: the same ports with that one workspace in place of the host's.
    sim::SimWorkspace dockWorkspace(desktop, processes.ownPid());
    platform::Platform dockPlatform = platformWith(dockWorkspace);
    // The update framework's network and window outlive the services that use them.
    host::QtHttp http(loop);
    // The simulated desktop's music players; their playback notifications stay within it.
    sim::SimNotifications playerNotifications(loop);
    sim::SimMusicPlayers players(desktop, playerNotifications);
    // Declared before the runner that refers to it, so the queue is still there while the runner
    // is destroyed.
    std::unique_ptr<platform::SerialQueue> scriptQueue = serialQueues.make(ScriptRunner::kQueueLabel);
    ScriptRunner scripts(players, *scriptQueue, loop);
    host::QtPictureDecoder pictures;
    // Shared with the features built below. The preview coordinator receives only a raw pointer to
    // it, and this local reference keeps the service alive as long as the function runs, whatever
    // happens to the features.
    auto nowPlaying = std::make_shared<NowPlayingService>(
        NowPlayingService::Context{loop, dockWorkspace, playerNotifications, http, pictures, scripts});
    DockActionPerformer dockActionPerformer(events, desktop.dock);
    UpdateWindow updateWindow;
    Services services(platform);
    // Menu-bar management; on this OS the container functions are missing, so it stays off.
    host::HostFileAccess files;
    // The preference is passed as a function and read on each call, so switching the hider on or
    // off needs no new context.
    MenuBarServices menuBar(MenuBarContext{services.appDefaults(), containers, files, workspace, bundle, processes,
                                           loop, log, MenuBarServices::userBackupFolder(),
                                           [&] { return services.preferences().menuBarHiderEnabled.get(); },
                                           [] { QApplication::beep(); }},
                            MenuBarPresence({platform.accessibility, workspace, loop, serialQueues}).scan());
    // Both setters run before the delegate's callbacks can ask the services for the updater or
    // build the features that depend on them.
    services.setMenuBar(&menuBar);
    services.setUpdateFramework(UpdateEngine::factory(platform, http, services.appDefaults(), updateWindow));

    LoginItem loginItem({workspace, serviceManagement, processes, bundle, loop, log, services.appDefaults(),
                         [](double seconds) {
                             // Waits without freezing the interface. processEvents returns early
                             // once nothing is pending, so the remainder is slept: for 0.5
                             // seconds, events done after 120 ms leave 380 ms. If the events
                             // overran, left is zero or less and no sleep follows; cast to
                             // unsigned, a negative value would become a huge wait. Events handled
                             // here can run other app code before the wait returns.
                             QElapsedTimer timer;
                             timer.start();
                             QApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(seconds * 1000));
                             qint64 left = static_cast<qint64>(seconds * 1000) - timer.elapsed();
                             if (left > 0) QThread::msleep(static_cast<unsigned long>(left));
                         }});

    // Edge snapping's zone preview: the model and its panel on screen.
    SnapOverlay snapOverlay;
    // Empty until the feature callback below fills it. It lives out here because the features
    // don't own it, and after snapOverlay because the panel refers to that model.
    std::unique_ptr<SnapOverlayPanel> snapPanel;

    // The delegate's callback captures this by reference, so it must stay alive as long as the
    // delegate.
    const DockWatchdog::Context watchdog{services.preferences(), services.appDefaults(), desktop.dock, log};
    // The callbacks do their work only when the delegate calls them. They capture this function's
    // locals by reference and are therefore valid only until it returns.
    AppDelegate delegate({services, loginItem, [&] { DockWatchdog::restoreLeftoverAutoHide(watchdog); },
                          [&] { services.updater(); },
                          [&] {
                              ControlledFeatures features;
                              // Created first and kept in a local, because the previews and the
                              // Dock actions both take it by reference while the features hold the
                              // ownership.
                              auto dockObserver = std::make_shared<DockObserver>(
                                  DockObserver::Context{dockPlatform.accessibility, dockPlatform.workspace, loop});
                              features.dockObserver = dockObserver;
                              features.nowPlaying = nowPlaying;
                              features.previews = std::make_shared<PreviewCoordinator>(
                                  PreviewCoordinator::Context{dockPlatform, services.preferences(),
                                                              services.appDefaults(), services.shareableContentCache(),
                                                              services.windowThumbnailer(), nowPlaying.get(),
                                                              &services.calendarService()},
                                  *dockObserver, [&](PreviewModel& model) {
                                      // This factory can be called after the surrounding callback
                                      // has returned, so it may use objects of pierwick_app_main
                                      // but not the callback's own features or dockObserver.
                                      return std::make_unique<PreviewPanel>(
                                          model, PreviewView::Context{dockPlatform, services.preferences(),
                                                                      services.accent()});
                                  });
                              features.dockActions = std::make_shared<DockActionController>(DockActionController::Context{
                                  dockPlatform.accessibility, dockPlatform.workspace, loop, services.preferences(),
                                  *dockObserver, dockActionPerformer});
                              snapPanel = std::make_unique<SnapOverlayPanel>(snapOverlay, services.accent(),
                                                                             platform.screens);
                              // Snapping and modifier dragging take the platform with the host's
                              // workspace, unlike the Dock features above, which take
                              // dockPlatform. Swapping the two would change which applications a
                              // feature sees.
                              features.snapping = std::make_shared<SnapController>(SnapController::Context{
                                  platform, services.preferences(), services.windowAnimator(), snapOverlay});
                              features.snapShortcuts = std::make_shared<SnapShortcutsFeature>(services.snapShortcuts());
                              features.modifierDrag = std::make_shared<ModifierDragController>(
                                  ModifierDragController::Context{platform, services.preferences()});
                              // Pointer position, rehide delay and menu entries are passed as
                              // functions, so each use gets the current state: a changed delay
                              // counts from the next call, and the menu is built anew every time.
                              features.menuBarHider = std::make_shared<MenuBarHider>(MenuBarHider::Context{
                                  statusBar, workspace, desktop.screens, loop, menuBar.visibility,
                                  [&] { return events.mouseLocation(); },
                                  [&] { return services.preferences().menuBarAutoRehideSeconds.get(); },
                                  [&] {
                                      return MenuContent::entries(
                                          MenuItems({services.preferences(), services.accessibilityMonitor(),
                                                     services.updater(), [] { SettingsOpener::open(); },
                                                     [] { QApplication::quit(); }})
                                              .build());
                                  }});
                              // Adapts the menu bar's visibility object to the interface the
                              // features expect and passes its optional error text through
                              // unchanged. It holds a reference, so menuBar must outlive it.
                              struct Restore final : ControlledFeatures::MenuBarRestore {
                                  explicit Restore(MenuBarVisibility& v) : visibility(v) {}
                                  std::optional<std::string> restoreAll() override { return visibility.restoreAll(); }
                                  MenuBarVisibility& visibility;
                              };
                              features.menuBarRestore = std::make_shared<Restore>(menuBar.visibility);
                              features.makeOnboarding = [&] {
                                  return std::make_shared<OnboardingWindowController>();
                              };
                              // Must stay the last step of this callback: the features are moved
                              // into the controller and can't be used afterwards. The services
                              // take ownership of the controller.
                              services.setAppController(std::make_unique<AppController>(
                                  AppController::Context{platform, services.preferences(),
                                                         services.accessibilityMonitor(), services.accent(),
                                                         services.appIcon()},
                                  std::move(features)));
                          },
                          [] { SettingsOpener::open(); }});

    // Before any window, status item or service: a copy that stands down shows nothing.
    if (!delegate.prepareLaunch()) return 0;
    // Check in as the running app; a copy that started in the same instant may have won.
    if (!AppPresence::claim(processes)) {
        Logger launch(log, "launch");
        // Can be empty, for instance when the other copy exits between the claim and this lookup.
        // The log then shows "?" for the pid and nothing is activated.
        auto holder = processes.markerHolder(AppPresence::kMarker);
        launch.notice("Another Pierwick (pid %{public}d) is running; standing down.",
                      {holder ? std::to_string(*holder) : std::string("?")});
        if (holder) workspace.activate(*holder, false);
        // Standing down for another copy counts as success, so the caller sees no error.
        return 0;
    }
    // Installed only after the claim is won; until then SIGTERM and SIGINT act as they did at the
    // start.
    quitOnSignals(app);

    // This OS has no App Attest service: feedback goes without its fields.
    host::UnsupportedAppAttest appAttest;
    PierwickApp scenes(services, {http, appAttest}, [] { QApplication::quit(); },
                       [&] { return menuBar.visibility.ownIconShown(); });
    // Set once scenes exists, as the callback refers to it, and before the launch is finished and
    // events are handled.
    workspace.onActivate = [&scenes] { scenes.bringForward(); };
    workspace.onIconImageChange = [](const std::string& path) {
        // An empty path yields a null icon, which removes the one set before.
        QApplication::setWindowIcon(path.empty() ? QIcon() : QIcon(QString::fromStdString(path)));
    };
    // The menu's quit and the two signals both go through QApplication::quit, so this one
    // connection covers them. The delegate's cleanup runs while every object above is still alive.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { delegate.applicationWillTerminate(); });

    // Comes after all callbacks are connected, so anything the launch triggers already finds them
    // in place.
    delegate.applicationDidFinishLaunching();
    int status = QApplication::exec();
    // From here the locals are destroyed in reverse order, starting with the scenes and ending
    // with the QApplication.
    return status;
}
