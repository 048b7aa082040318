#pragma once
// The General page without its pixels: where the app shows itself (derived from the two presence
// settings), and the start options as the launch services hold them, read again while the page is
// shown whenever they may have changed outside the program: when the launch services tell of a
// change, and when the app becomes active (the user may have come back from the system's settings).

#include "AppPresenceChoice.h"
#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/Observable.h"
#include "Platform/Lifetime.h"

#include "Platform/MainLoop.h"
#include "Platform/ServiceManagement.h"
#include "Platform/Sound.h"
#include "Platform/Workspace.h"

#include <optional>

namespace pierwick {

class Preferences;

class GeneralSettingsModel {
  public:
    static constexpr const char* kLoginItemsSettingsURL =
        "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

    struct Context {
        Preferences& preferences;
        LoginItem& loginItem;
        platform::Workspace& workspace;
        platform::ServiceManagement& services;
        platform::Sound& sound;
        int ownPid;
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

    // While the page is shown: refresh now, and after each change notice and activation of the app.
    void pageAppeared();
    void pageDisappeared();
    bool isFollowingChanges() const { return serviceChanges_.has_value(); }

  private:
    void applyStartup(const LoginItem::State& state);

    Context c_;
    Observable<LoginItem::State> launchState_;
    Observable<bool> needsApproval_{false};
    std::optional<platform::ServiceManagement::ObserverId> serviceChanges_;
    std::optional<platform::Workspace::ObserverId> activations_;
    platform::Lifetime life_;
};

} // namespace pierwick
