#include "Pierwick/app/PierwickApp.h"

#include "Pierwick/app/AppController.h"
#include "Pierwick/updates/CheckForUpdatesButton.h"
#include "Pierwick/app/MenuBarIcon.h"
#include "Pierwick/app/SettingsOpener.h"
#include "Pierwick/menus/FeedbackView.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/settings/SettingsView.h"
#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/updates/Updater.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace pierwick {

namespace {
PierwickApp* g_app = nullptr;
}

PierwickApp::PierwickApp(Services& services, Network network, std::function<void()> quit,
                         std::function<bool()> ownIconShown)
    : services_(services), statusBar_(services.platform().statusBar),
      extra_(services.preferences(), std::move(ownIconShown)), quit_(quit) {
    g_app = this;
    settings_ = std::make_unique<SettingsView>(SettingsView::Actions{
        [] { AppController::shared().showOnboarding(); }, [this] { openWindow("feedback"); }});
    settingsTint_ = std::make_unique<AppAccentTint>(*settings_, services.get<Accent>());

    auto& platform = services.platform();
    appAttest_ = std::make_unique<AppAttestClient>(
        AppAttestClient::Context{network.appAttest, services.appDefaults(), platform.mainLoop});
    feedback_ = std::make_unique<FeedbackView>(FeedbackService::Context{
        platform.bundle, platform.processes, platform.mainLoop, network.http, *appAttest_});
    feedbackTint_ = std::make_unique<AppAccentTint>(*feedback_, services.get<Accent>());

    menuBar_ = std::make_unique<QMenuBar>();
    QMenu* appMenu = menuBar_->addMenu("Pierwick");
    // The About page lives in the settings window.
    appMenu->addAction("About Pierwick", [this] {
        static_cast<SettingsView&>(*settings_).setCurrentIndex(static_cast<int>(SettingsView::kTabs.size()) - 1);
        SettingsOpener::open();
    });
    appMenu->addAction(CheckForUpdatesButton::makeAction(services.get<Updater>(), appMenu));
    appMenu->addSeparator();
    QAction* settingsItem = appMenu->addAction("Settings…");
    settingsItem->setShortcut(QKeySequence("Ctrl+,"));
    QObject::connect(settingsItem, &QAction::triggered, [this] {
        settings_->show();
        settings_->raise();
        settings_->activateWindow();
    });
    appMenu->addSeparator();
    QAction* quitItem = appMenu->addAction("Quit Pierwick");
    QObject::connect(quitItem, &QAction::triggered, [quit] { quit(); });
    QMenu* windowMenu = menuBar_->addMenu("Window");
    QAction* welcome = windowMenu->addAction("Show Welcome");
    QObject::connect(welcome, &QAction::triggered, [] { AppController::shared().showOnboarding(); });
    windowMenu->addSeparator();

    syncStatusItem();
    observeStatusItem();
    observeUpdateBadge();
}

PierwickApp::~PierwickApp() {
    if (item_) statusBar_.removeItem(*item_);
    g_app = nullptr;
}

PierwickApp* PierwickApp::current() { return g_app; }

void PierwickApp::observeStatusItem() {
    withObservationTracking([&] { return extra_.isInserted(); },
                            life_.guard([this] {
                                services_.platform().mainLoop.post(life_.guard([this] {
                                    syncStatusItem();
                                    observeStatusItem();
                                }));
                            }));
}

void PierwickApp::observeUpdateBadge() {
    withObservationTracking([&] { return services_.get<Updater>().availableVersion(); },
                            life_.guard([this] {
                                services_.platform().mainLoop.post(life_.guard([this] {
                                    showUpdateBadge();
                                    observeUpdateBadge();
                                }));
                            }));
}

void PierwickApp::showUpdateBadge() {
    if (!item_) return;
    auto label = MenuBarIcon::content(services_.get<Updater>().availableVersion());
    statusBar_.setSymbol(*item_, label.symbol);
    statusBar_.setAccessibilityLabel(*item_, label.accessibilityLabel);
}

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
    menu_ = std::make_unique<MenuContent>(
        MenuItems({services_.preferences(), services_.get<AccessibilityMonitor>(), services_.get<Updater>(),
                   [] { SettingsOpener::open(); }, quit_}),
        services_.platform().mainLoop, life_.guard([this](const std::vector<MenuItems::Item>& items) {
            if (item_) statusBar_.setMenu(*item_, MenuContent::entries(items));
        }));
    statusBar_.setRemovedByUserHandler(*item_, life_.guard([this] {
        item_.reset();
        extra_.setInserted(false);
        syncStatusItem(); // put back when the setting stays on
    }));
}

void PierwickApp::openWindow(const std::string& identifier) {
    if (identifier != "feedback") return;
    if (!feedback_->isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            feedback_->move(screen->geometry().center() - feedback_->rect().center());
        feedback_->show();
    }
    feedback_->raise();
    feedback_->activateWindow();
}

void PierwickApp::bringForward() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            w->raise();
            w->activateWindow();
        }
}

} // namespace pierwick
