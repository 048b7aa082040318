#pragma once
// The application's scenes: the menu-bar item (through the status bar), the settings window and
// the "Send Feedback" window, each with the accent tint, and the application menu.

#include "Pierwick/core/Lifetime.h"
#include "Pierwick/app/MenuBarExtra.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/menus/AppAttestClient.h"
#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/ui/AppAccentTint.h"
#include "Platform/Http.h"

#include <QMenuBar>
#include <QWidget>
#include <memory>
#include <optional>

namespace pierwick {

class PierwickApp {
public:
    static constexpr const char* kStatusItemName = "PierwickMenuBarItem";

    // What the feedback window sends through: the app's HTTP and the system's App Attest.
    struct Network {
        platform::Http& http;
        platform::AppAttest& appAttest;
    };

    // `ownIconShown`: whether menu-bar management lets the app's own item show now.
    PierwickApp(Services& services, Network network, std::function<void()> quit,
                std::function<bool()> ownIconShown = [] { return true; });
    ~PierwickApp();

    static PierwickApp* current();

    QWidget& settingsWindow() { return *settings_; }
    QWidget& feedbackWindow() { return *feedback_; }
    QMenuBar& mainMenu() { return *menuBar_; }
    // Opens the window of this identifier ("feedback"), or brings it forward.
    void openWindow(const std::string& identifier);
    void bringForward();

private:
    void syncStatusItem();
    void observeStatusItem();
    // The item's symbol and label follow the update service's found version.
    void observeUpdateBadge();
    void showUpdateBadge();

    Services& services_;
    platform::StatusBar& statusBar_;
    MenuBarExtra extra_;
    std::optional<platform::StatusBar::ItemId> item_;
    std::function<void()> quit_;
    // The menu-bar item's menu, kept current while the item is there.
    std::unique_ptr<MenuContent> menu_;
    std::unique_ptr<QMenuBar> menuBar_;
    std::unique_ptr<QWidget> settings_;
    std::unique_ptr<AppAttestClient> appAttest_;
    std::unique_ptr<QWidget> feedback_;
    std::unique_ptr<AppAccentTint> settingsTint_, feedbackTint_;
    Lifetime life_;
};

} // namespace pierwick
