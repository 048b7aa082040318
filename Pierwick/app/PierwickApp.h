#pragma once
// The application's scenes: the menu-bar item (through the status bar), the settings window with the
// application menu as its menu bar, and the "Send Feedback" window, each with the accent tint. Both
// windows are built on first use, so a start that shows no window builds none. The app's key commands
// (Ctrl+, Settings, Ctrl+Q Quit, Ctrl+W Close) work in every window of the app.

#include "Pierwick/app/MenuBarExtra.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/feedback/AppAttestClient.h"
#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/ui/AppAccentTint.h"
#include "Platform/Http.h"
#include "Platform/Lifetime.h"

#include <QAction>
#include <QMenuBar>
#include <QObject>
#include <QWidget>
#include <memory>
#include <optional>

class QWindow;

namespace pierwick {

class SettingsView;

class PierwickApp {
  public:
    static constexpr const char* kStatusItemName = "PierwickMenuBarItem";

    // What the feedback window sends through: the app's HTTP and the system's App Attest.
    struct Network {
        platform::Http& http;
        platform::AppAttest& appAttest;
    };

    // `ownIconShown`: whether menu-bar management lets the app's own item show now.
    PierwickApp(
        Services& services, Network network, std::function<void()> quit,
        std::function<bool()> ownIconShown = [] { return true; });
    ~PierwickApp();

    static PierwickApp* current();
    // Whether any window of the app is on screen.
    static bool hasVisibleWindows();

    // The windows, built when first asked for.
    QWidget& settingsWindow();
    QWidget& feedbackWindow();
    bool hasSettingsWindow() const { return settings_ != nullptr; }
    bool hasFeedbackWindow() const { return feedback_ != nullptr; }
    // The application menu: the settings window's menu bar.
    QMenuBar& mainMenu();
    // Opens the window of this identifier ("feedback"), or brings it forward.
    void openWindow(const std::string& identifier);
    void bringForward();

  private:
    void makeCommands();
    void buildSettingsWindow();
    // Gives the app's key commands to the app's window that has just taken the focus.
    void attachCommands(QWindow* focused);
    void syncStatusItem();
    void observeStatusItem();
    // The item's symbol and label follow the update service's found version.
    void observeUpdateBadge();
    void showUpdateBadge();

    Services& services_;
    Network network_;
    platform::StatusBar& statusBar_;
    MenuBarExtra extra_;
    std::optional<platform::StatusBar::ItemId> item_;
    std::function<void()> quit_;
    // The menu-bar item's menu, kept current while the item is there.
    std::unique_ptr<MenuContent> menu_;
    // Owns the app's commands; they live as long as the app.
    QObject commands_;
    QAction *about_ = nullptr, *checkForUpdates_ = nullptr, *openSettings_ = nullptr, *quitApp_ = nullptr,
            *closeWindow_ = nullptr, *showWelcome_ = nullptr;
    QMetaObject::Connection focusWatch_;
    std::unique_ptr<SettingsView> settings_;
    QMenuBar* menuBar_ = nullptr;
    std::unique_ptr<AppAttestClient> appAttest_;
    std::unique_ptr<QWidget> feedback_;
    std::unique_ptr<AppAccentTint> settingsTint_, feedbackTint_;
    platform::Lifetime life_;
};

} // namespace pierwick
