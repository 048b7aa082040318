/*
 * Stands the app's shared services on a simulated platform and replaces the update framework with
 * one a test controls. The constructor writes the feed keys into the bundle first, then builds the
 * services, then registers a factory that gives the framework away and keeps a bare pointer to it.
 * Models are fetched from the services on each call, so they live only as long as `services` does.
 */
#pragma once
// The shared models that the menus, the guide and the settings pages read, over the simulated platform,
// with an update framework stand-in whose findings and check state a test sets.

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/updates/UpdateServices.h"
#include "Pierwick/updates/Updater.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <memory>

namespace pierwick::test {

struct StandInFramework final : UpdateFramework {
    Observable<bool> canCheck{true};
    bool automatic = false;
    int checks = 0;

    // Reports the current value at once and again on later changes. The inner lambda holds `this`,
    // so the framework has to outlive the subscription.
    Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override {
        observer(canCheck.get());
        return canCheck.observe([this, observer] { observer(canCheck.get()); });
    }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool value) override { automatic = value; }
    void checkForUpdates() override { ++checks; }
};

struct SharedModelsFixture {
    SimPlatform sim;
    std::unique_ptr<Services> services;
    // Not owned, and null until the factory has run.
    StandInFramework* framework = nullptr;

    // `configured`: whether the build has an update feed (and so a framework).
    explicit SharedModelsFixture(bool configured = true) {
        if (configured) {
            sim.bundle.info_["SUFeedURL"] = "https://updates.example.com/feed";
            sim.bundle.info_["SUPublicEDKey"] = "a2V5";
        }
        services = std::make_unique<test::TestServices>(sim.platform);
        provideUpdateServices(*services, [this](UpdateFramework::Delegate&) {
            auto made = std::make_unique<StandInFramework>();
            framework = made.get();
            return made;
        });
    }

    Preferences& preferences() { return services->preferences(); }
    AccessibilityMonitor& accessibility() { return services->get<AccessibilityMonitor>(); }
    Updater& updater() { return services->get<Updater>(); }
    ScreenRecordingPermission& screenRecording() { return services->get<ScreenRecordingPermission>(); }

    // The refresh comes second so that the monitor reads the new trust.
    void setTrusted(bool trusted) {
        sim.accessibilityTrust.setTrusted(trusted);
        accessibility().refresh();
    }
    // Goes straight to the updater, with no feed or signature involved, then runs the work this
    // queued on the loop.
    void announceUpdate(const std::string& shortVersion) {
        UpdateFeed::Item item;
        item.version = "99";
        item.shortVersion = shortVersion;
        updater().updateFound(item);
        sim.loop.runPending();
    }
};

} // namespace pierwick::test
