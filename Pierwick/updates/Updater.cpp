/*
 * Starts the update framework only when there is a factory and the bundle is configured, and keeps
 * observable copies of its state for the views. Callbacks that change the available version post
 * that change to the main loop, while the question about scheduled updates is answered on the
 * spot. Unconfigured, the service still stores and reports values but has no framework to pass
 * them to.
 */
#include "Pierwick/updates/Updater.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/updates/UpdateText.h"

#include <array>

namespace pierwick {

bool Updater::isConfiguredBy(const platform::Bundle& bundle) {
    auto url = bundle.infoString(UpdateFramework::kFeedUrlKey);
    auto key = bundle.infoString(UpdateFramework::kPublicKeyKey);
    return url && !url->empty() && key && !key->empty();
}

Updater::Updater(const platform::Bundle& bundle, Preferences& preferences, platform::MainLoop& loop,
                 const UpdateFramework::Factory& makeFramework)
    : preferences_(preferences), loop_(loop), isConfigured_(makeFramework && isConfiguredBy(bundle)) {
    if (!isConfigured_) return;
    // The framework starts inside this call and may call back before controller_ is set; the other
    // members are already initialised by then.
    controller_ = makeFramework(*this);
    // Takes over the framework's own setting as the starting value; the same value is written back
    // to it.
    setAutomaticallyChecksForUpdates(controller_->automaticallyChecksForUpdates());
    // The observer is called at once, so canCheckForUpdates_ is current when the constructor
    // returns.
    canCheckSubscription_ = controller_->observeCanCheckForUpdates(
        life_.guard([this](bool canCheck) { canCheckForUpdates_.set(canCheck); }));
}

Updater::~Updater() {
    // The framework goes first, with the subscription it keeps to this instance.
    canCheckSubscription_.reset();
    controller_.reset();
}

void Updater::setAutomaticallyChecksForUpdates(bool value) {
    automaticallyChecksForUpdates_.set(value);
    if (controller_) controller_->setAutomaticallyChecksForUpdates(automaticallyChecksForUpdates_.get());
}

void Updater::checkForUpdates() {
    if (controller_) controller_->checkForUpdates();
}

Subscription Updater::observe(std::function<void()> observer) {
    // Held together so that the one returned subscription ends all three.
    auto subscriptions = std::make_shared<std::array<Subscription, 3>>();
    (*subscriptions)[0] = canCheckForUpdates_.observe(observer);
    (*subscriptions)[1] = availableVersion_.observe(observer);
    (*subscriptions)[2] = automaticallyChecksForUpdates_.observe(observer);
    return Subscription(life_.weak(), [subscriptions] {
        for (auto& s : *subscriptions)
            s.reset();
    });
}

void Updater::later(std::function<void(Updater&)> change) {
    // The guard ties the posted change to life_, because the loop may reach it after this instance
    // is gone.
    loop_.post(life_.guard([this, change = std::move(change)] { change(*this); }));
}

void Updater::updateFound(const UpdateFeed::Item& item) {
    // The version comes from the feed: keep it one plain, short line wherever it is shown.
    later([version = UpdateText::line(item.shortVersion)](Updater& u) { u.availableVersion_.set(version); });
}

void Updater::noUpdateFound() {
    later([](Updater& u) { u.availableVersion_.set(std::nullopt); });
}

// Closing the framework's window withdraws the app's own announcement too, whatever the person
// chose there.
void Updater::updateSessionWillEnd() {
    later([](Updater& u) { u.availableVersion_.set(std::nullopt); });
}

bool Updater::shouldShowScheduledUpdate(const UpdateFeed::Item&) {
    return !preferences_.showsMenuBarIcon.get();
}

} // namespace pierwick
