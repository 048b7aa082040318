// The update service against a stand-in framework: what it mirrors, passes on and decides.

#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/updates/UpdateServices.h"
#include "Pierwick/updates/Updater.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

// Plays the framework's side by hand: a test sets canCheck or calls the delegate to send something
// to the service, and reads automaticWrites and checks to see what the service sent back.
struct FakeFramework final : UpdateFramework {
    Delegate& delegate;
    Observable<bool> canCheck{false};
    bool automatic = true;
    std::vector<bool> automaticWrites;
    int checks = 0;

    explicit FakeFramework(Delegate& d) : delegate(d) {}
    Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override {
        // The observer hears the current value at once and then each change. It is captured by
        // copy, because the parameter is gone by the time canCheck changes.
        observer(canCheck.get());
        return canCheck.observe([this, observer] { observer(canCheck.get()); });
    }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool value) override {
        automatic = value;
        // Repeated values are recorded too, so a test can tell a write that was passed on from one
        // that was filtered out.
        automaticWrites.push_back(value);
    }
    void checkForUpdates() override { ++checks; }
};

class UpdaterTest : public ::testing::Test {
  protected:
    test::SimPlatform sim;
    std::unique_ptr<Services> services;
    // Not owned: the factory's caller owns the object, so this must not be used once the services
    // are gone.
    FakeFramework* framework = nullptr;

    Updater& start() {
        sim.bundle.info_["SUFeedURL"] = "https://updates.example.com/feed";
        sim.bundle.info_["SUPublicEDKey"] = "a2V5";
        services = std::make_unique<test::TestServices>(sim.platform);
        provideUpdateServices(*services, [this](UpdateFramework::Delegate& d) {
            auto made = std::make_unique<FakeFramework>(d);
            framework = made.get();
            return made;
        });
        return services->get<Updater>();
    }
};

TEST_F(UpdaterTest, MirrorsTheFrameworkAndPassesTheAutomaticSettingOn) {
    Updater& updater = start();
    ASSERT_TRUE(framework);
    int changes = 0;
    Subscription s = updater.observe([&] { ++changes; });
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(framework->automaticWrites, std::vector<bool>{true}); // creation hands the value back

    // canCheck starts false, so each of the three values is a real change and counts once in
    // `changes`.
    for (bool value : {true, false, true}) {
        framework->canCheck.set(value);
        EXPECT_EQ(updater.canCheckForUpdates(), value);
    }
    // The setting starts true: the first call changes it, the second repeats it. Both reach the
    // framework, but observers are told only of the first.
    updater.setAutomaticallyChecksForUpdates(false);
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(framework->automaticWrites, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(changes, 4); // can-check three times, the setting once

    updater.checkForUpdates();
    EXPECT_EQ(framework->checks, 1);
}

TEST_F(UpdaterTest, FoundVersionsChangeOnlyOnTheMainLoop) {
    Updater& updater = start();
    UpdateFeed::Item item;
    // The line break must come out as a space, since the version is shown as one line.
    item.shortVersion = "2.0\nbeta";
    framework->delegate.updateFound(item);
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    sim.loop.runPending();
    EXPECT_EQ(updater.availableVersion(), "2.0 beta");

    framework->delegate.noUpdateFound();
    sim.loop.runPending();
    EXPECT_EQ(updater.availableVersion(), std::nullopt);

    // Both calls are queued before the loop runs and take effect in order: the version is set,
    // then cleared. In the reverse order "2.0 beta" would remain.
    framework->delegate.updateFound(item);
    framework->delegate.updateSessionWillEnd();
    sim.loop.runPending();
    EXPECT_EQ(updater.availableVersion(), std::nullopt);

    // A change still queued when the service goes is dropped.
    framework->delegate.updateFound(item);
    // From here `updater` and `framework` dangle. The loop belongs to `sim`, which outlives the
    // services, so it can still run what was queued.
    services.reset();
    sim.loop.runPending();
}

TEST_F(UpdaterTest, TheFrameworkShowsScheduledUpdatesOnlyWhileTheMenuBarIconIsHidden) {
    Updater& updater = start();
    auto& icon = services->preferences().showsMenuBarIcon;
    icon.set(true);
    EXPECT_FALSE(updater.shouldShowScheduledUpdate({}));
    // The loop does not run between the change and the question, so the answer has to follow the
    // preference as it is at the call.
    icon.set(false);
    EXPECT_TRUE(updater.shouldShowScheduledUpdate({}));
}

} // namespace
