/*
 * Ties the status item, the settings and feedback windows and the shared commands together.
 * Construction publishes the object for current(), makes the commands, then puts up the status
 * item and starts two observers. Each observer answers a change by posting work to the main loop
 * and subscribing again. The windows reuse the commands, so these have to exist before any window
 * is asked for.
 */
#include "Pierwick/app/PierwickApp.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/app/AppController.h"
#include "Pierwick/app/MenuBarIcon.h"
#include "Pierwick/app/SettingsOpener.h"
#include "Pierwick/feedback/FeedbackView.h"
#include "Pierwick/settings/SettingsView.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/WindowFront.h"
#include "Pierwick/updates/CheckForUpdatesButton.h"
#include "Pierwick/updates/Updater.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace pierwick {

namespace {
PierwickApp* g_app = nullptr;

// A window of the app that a person works in (not a menu, tool tip or panel).
bool isAppWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}
} // namespace

PierwickApp::PierwickApp(Services& services, Network network, std::function<void()> quit,
                         std::function<bool()> ownIconShown)
    : services_(services), network_(network), statusBar_(services.platform().statusBar),
      extra_(services.preferences(), std::move(ownIconShown)), quit_(std::move(quit)) {
    g_app = this;
    makeCommands();
    syncStatusItem();
    observeStatusItem();
    observeUpdateBadge();
}

PierwickApp::~PierwickApp() {
    // The focus connection goes first, since destroying the windows can move the focus and would
    // call attachCommands on a half-destroyed object.
    QObject::disconnect(focusWatch_);
    if (item_) statusBar_.removeItem(*item_);
    g_app = nullptr;
}

PierwickApp* PierwickApp::current() {
    return g_app;
}

bool PierwickApp::hasVisibleWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isAppWindow(w) && w->isVisible()) return true;
    return false;
}

void PierwickApp::makeCommands() {
    // The About page lives in the settings window.
    about_ = new QAction(QStringLiteral("About Pierwick"), &commands_);
    QObject::connect(about_, &QAction::triggered, [this] {
        auto& view = static_cast<SettingsView&>(settingsWindow());
        // About is taken to be the last of kTabs: with five tabs this selects index 4. A tab added
        // after it would be opened instead.
        view.setCurrentIndex(static_cast<int>(SettingsView::kTabs.size()) - 1);
        SettingsOpener::open();
    });
    checkForUpdates_ = CheckForUpdatesButton::makeAction(services_.get<Updater>(), &commands_);
    openSettings_ = new QAction(QStringLiteral("Settings…"), &commands_);
    // SettingsOpener finds this command by the comma that ends its shortcut; another key here
    // would leave it with nothing to trigger.
    openSettings_->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    // Brings the window up directly. Going through SettingsOpener::open() would trigger this same
    // action again without end.
    QObject::connect(openSettings_, &QAction::triggered, [this] { WindowFront::bring(settingsWindow()); });
    quitApp_ = new QAction(QStringLiteral("Quit Pierwick"), &commands_);
    quitApp_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    QObject::connect(quitApp_, &QAction::triggered, [this] { quit_(); });
    closeWindow_ = new QAction(QStringLiteral("Close"), &commands_);
    closeWindow_->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    QObject::connect(closeWindow_, &QAction::triggered, [] {
        if (QWidget* window = QApplication::activeWindow(); window && isAppWindow(window)) window->close();
    });
    showWelcome_ = new QAction(QStringLiteral("Show Welcome"), &commands_);
    QObject::connect(showWelcome_, &QAction::triggered, [] { AppController::shared().showOnboarding(); });
    // One action per command, given to each window as it takes the focus: a key is never claimed twice.
    focusWatch_ = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &commands_,
                                   [this](QWindow* focused) { attachCommands(focused); });
}

void PierwickApp::attachCommands(QWindow* focused) {
    // Focus leaving the app arrives as null. Without this check it would match widgets that have
    // no native window yet, whose handle is null too.
    if (!focused) return;
    // Adding an action that a widget already has leaves it there once, so repeated focus changes
    // pile nothing up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == focused && isAppWindow(w))
            w->addActions({openSettings_, quitApp_, closeWindow_});
}

void PierwickApp::buildSettingsWindow() {
    settings_ = std::make_unique<SettingsView>(SettingsView::Actions{
        [] { AppController::shared().showOnboarding(); }, [this] { openWindow("feedback"); }});
    settingsTint_ = std::make_unique<AppAccentTint>(*settings_, services_.get<Accent>());
    // The application menu, carried by the settings window: the desktop's global menu shows it where
    // there is one, else the window does.
    menuBar_ = new QMenuBar(settings_.get());
    // This menu has to stay first in the bar: SettingsOpener looks for the settings item in the
    // first menu only.
    QMenu* appMenu = menuBar_->addMenu(QStringLiteral("Pierwick"));
    appMenu->addAction(about_);
    appMenu->addAction(checkForUpdates_);
    appMenu->addSeparator();
    appMenu->addAction(openSettings_);
    appMenu->addSeparator();
    appMenu->addAction(quitApp_);
    QMenu* windowMenu = menuBar_->addMenu(QStringLiteral("Window"));
    windowMenu->addAction(showWelcome_);
    windowMenu->addSeparator();
    settings_->setMenuBar(menuBar_);
    settings_->addActions({openSettings_, quitApp_, closeWindow_});
}

QWidget& PierwickApp::settingsWindow() {
    if (!settings_) buildSettingsWindow();
    return *settings_;
}

QMenuBar& PierwickApp::mainMenu() {
    // menuBar_ is null until the settings window is built.
    settingsWindow();
    return *menuBar_;
}

QWidget& PierwickApp::feedbackWindow() {
    if (!feedback_) {
        auto& platform = services_.platform();
        // Made before the view, which is handed a reference to it, and declared before feedback_
        // so that it outlives the view on destruction.
        appAttest_ = std::make_unique<AppAttestClient>(AppAttestClient::Context{
            .service = network_.appAttest, .defaults = services_.appDefaults(), .loop = platform.mainLoop});
        feedback_ = std::make_unique<FeedbackView>(FeedbackService::Context{.bundle = platform.bundle,
                                                                            .processes = platform.processes,
                                                                            .loop = platform.mainLoop,
                                                                            .http = network_.http,
                                                                            .appAttest = *appAttest_});
        feedbackTint_ = std::make_unique<AppAccentTint>(*feedback_, services_.get<Accent>());
        feedback_->addActions({openSettings_, quitApp_, closeWindow_});
    }
    return *feedback_;
}

void PierwickApp::observeStatusItem() {
    withObservationTracking([&] { return extra_.isInserted(); }, life_.guard([this] {
        // The sync runs from the main loop and not inside the change notice. It is guarded a
        // second time because the app object may go while the work is queued.
        services_.platform().mainLoop.post(life_.guard([this] {
            syncStatusItem();
            observeStatusItem();
        }));
    }));
}

void PierwickApp::observeUpdateBadge() {
    withObservationTracking([&] { return services_.get<Updater>().availableVersion(); }, life_.guard([this] {
        services_.platform().mainLoop.post(life_.guard([this] {
            showUpdateBadge();
            observeUpdateBadge();
        }));
    }));
}

void PierwickApp::showUpdateBadge() {
    // With no item there is nothing to label; syncStatusItem calls this when it adds one. A known
    // version, say "2.1", gives the arrow symbol and "update available"; the number itself is not
    // shown.
    if (!item_) return;
    auto label = MenuBarIcon::content(services_.get<Updater>().availableVersion());
    statusBar_.setSymbol(*item_, label.symbol);
    statusBar_.setAccessibilityLabel(*item_, label.accessibilityLabel);
}

// Brings the status item in line with extra_. It can be called repeatedly: an item that is already
// there is kept, menu and all.
void PierwickApp::syncStatusItem() {
    if (!extra_.isInserted()) {
        menu_.reset();
        if (item_) statusBar_.removeItem(*item_);
        item_.reset();
        return;
    }
    if (item_) return;
    item_ = statusBar_.addItem(kStatusItemName);
    showUpdateBadge();
    statusBar_.setAction(*item_, [] { SettingsOpener::open(); });
    menu_ = std::make_unique<MenuContent>(MenuItems({.preferences = services_.preferences(),
                                                     .accessibility = services_.get<AccessibilityMonitor>(),
                                                     .updater = services_.get<Updater>(),
                                                     .openSettings = [] { SettingsOpener::open(); },
                                                     .quit = quit_}),
                                          services_.platform().mainLoop,
                                          life_.guard([this](const std::vector<MenuItems::Item>& items) {
                                              // The user's removal clears item_ while this menu
                                              // still exists, so an update can find no item to
                                              // set.
                                              if (item_)
                                                  statusBar_.setMenu(*item_, MenuContent::entries(items));
                                          }));
    statusBar_.setRemovedByUserHandler(*item_, life_.guard([this] {
        // Forgotten first, or the sync below would take the item as still there and add none. With
        // the Dock icon off, setInserted(false) changes nothing, isInserted() can stay true and a
        // new item appears.
        item_.reset();
        extra_.setInserted(false);
        syncStatusItem(); // put back when the setting stays on
    }));
}

void PierwickApp::openWindow(const std::string& identifier) {
    if (identifier != "feedback") return;
    QWidget& window = feedbackWindow();
    // Only a hidden window is centred, so one in use stays where it was put. On a 1920×1080 screen
    // at the origin, a 600×400 window goes to (959−299, 539−199) = (660, 340).
    if (!window.isVisible())
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window.move(screen->geometry().center() - window.rect().center());
    WindowFront::bring(window);
}

void PierwickApp::bringForward() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isAppWindow(w) && w->isVisible()) {
            w->raise();
            w->activateWindow();
        }
}

} // namespace pierwick
