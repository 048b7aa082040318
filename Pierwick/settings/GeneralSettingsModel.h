#pragma once
// The General page without its pixels: where the app shows itself (derived from the two presence
// settings), the start options as the launch services hold them, and the one-second re-read of
// those while the page is shown.

#include "AppPresenceChoice.h"
#include "Pierwick/core/Lifetime.h"
#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/Observable.h"

#include "Platform/MainLoop.h"
#include "Platform/Sound.h"
#include "Platform/Workspace.h"

#include <optional>

namespace pierwick {

class Preferences;

class GeneralSettingsModel {
public:
    static constexpr double kRefreshInterval = 1.0;
    static constexpr const char* kLoginItemsSettingsURL =
        "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

    struct Context {
        Preferences& preferences;
        LoginItem& loginItem;
        platform::Workspace& workspace;
        platform::MainLoop& loop;
        platform::Sound& sound;
    };

    // Reads the start options once, as refresh() does.
    explicit GeneralSettingsModel(Context context);
    ~GeneralSettingsModel();
    GeneralSettingsModel(const GeneralSettingsModel&) = delete;
    GeneralSettingsModel& operator=(const GeneralSettingsModel&) = delete;

    static const char* title(AppPresence::Choice choice);
    // The tile shown as chosen: no Dock icon is "Menu bar only", whatever the menu-bar setting says.
    AppPresence::Choice currentPresence() const;
    void choosePresence(AppPresence::Choice choice);

    LoginItem::State launchState() const { return launchState_.get(); }
    bool needsApproval() const { return needsApproval_.get(); }
    bool agentAvailable() const { return c_.loginItem.agentAvailable(); }
    ObservableBase& launchStateObservable() { return launchState_; }
    ObservableBase& needsApprovalObservable() { return needsApproval_; }

    void refresh();
    // The two Startup toggles: apply, beep on failure, then show what the system holds.
    void setOpensAtLogin(bool on);
    void setReopensAfterCrash(bool on);
    bool reopenToggleEnabled() const { return launchState().opensAtLogin; }
    bool showsApprovalRow() const { return launchState().opensAtLogin && needsApproval(); }
    // Only where the system has a Login Items pane to open.
    bool showsLoginItemsButton() const { return c_.workspace.canOpenURL(kLoginItemsSettingsURL); }
    void openLoginItems();

    // While the page is shown: refresh now and every second.
    void pageAppeared();
    void pageDisappeared();
    bool isRefreshing() const { return timer_.has_value(); }

private:
    void applyStartup(const LoginItem::State& state);

    Context c_;
    Observable<LoginItem::State> launchState_;
    Observable<bool> needsApproval_{false};
    std::optional<platform::TimerId> timer_;
    Lifetime life_;
};

} // namespace pierwick
