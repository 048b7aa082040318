#pragma once
// The app's update service: an observable front over the software-update framework. It decides
// whether the framework runs at all, mirrors what the views need, and decides who announces an
// update found on schedule: the app (badge and menu item) while its menu-bar icon is shown, the
// framework's own window while it is hidden.

#include "Pierwick/core/Observable.h"
#include "Pierwick/updates/UpdateFramework.h"
#include "Platform/Lifetime.h"

#include "Platform/Bundle.h"
#include "Platform/MainLoop.h"

#include <memory>
#include <optional>
#include <string>

namespace pierwick {

class Preferences;

class Updater final : public UpdateFramework::Delegate {
  public:
    // Without a framework factory (a run that has no update windows) the service is unconfigured.
    Updater(const platform::Bundle& bundle, Preferences& preferences, platform::MainLoop& loop,
            const UpdateFramework::Factory& makeFramework);
    ~Updater() override;
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Updates are on when the info list names the feed and holds its public key, both non-empty text.
    static bool isConfiguredBy(const platform::Bundle& bundle);

    bool isConfigured() const { return isConfigured_; }
    bool canCheckForUpdates() const { return canCheckForUpdates_.get(); }
    // The shown version of a found update (plain text, one line, bounded).
    const std::optional<std::string>& availableVersion() const { return availableVersion_.get(); }
    bool automaticallyChecksForUpdates() const { return automaticallyChecksForUpdates_.get(); }
    // Stores the value and passes it to the framework, even when it did not change.
    void setAutomaticallyChecksForUpdates(bool value);
    // Asks the framework to check now, with its windows; nothing when unconfigured.
    void checkForUpdates();

    // Calls `observer` after any observable property changed.
    Subscription observe(std::function<void()> observer);

    // UpdateFramework::Delegate
    void updateFound(const UpdateFeed::Item& item) override;
    void noUpdateFound() override;
    bool shouldShowScheduledUpdate(const UpdateFeed::Item& item) override;
    void updateSessionWillEnd() override;

  private:
    // Runs `change` on a later turn of the main loop, while this instance exists.
    void later(std::function<void(Updater&)> change);

    Preferences& preferences_;
    platform::MainLoop& loop_;
    const bool isConfigured_;
    Observable<bool> canCheckForUpdates_{false};
    Observable<std::optional<std::string>> availableVersion_;
    Observable<bool> automaticallyChecksForUpdates_{false};
    platform::Lifetime life_;
    std::unique_ptr<UpdateFramework> controller_;
    Subscription canCheckSubscription_;
};

} // namespace pierwick
