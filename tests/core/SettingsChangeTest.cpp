/*
 * Checks that a change of several settings is saved as one write, with the icon rule applied
 * inside it, and is announced only once it is saved. SettingsChange::apply takes a map of keys and
 * values, writes through UserDefaults, and returns an error or an empty result for success. The
 * first test runs it over a store that refuses one key and then lets the same change through; the
 * second looks at how the two icon keys affect each other.
 */
#include "Pierwick/core/SettingsChange.h"
#include "Platform/Sim/MemoryDefaults.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

using namespace pierwick;
using platform::Value;

namespace {

// Defaults whose writes touching one key fail, as a full disk would.
class FailingDefaults final : public platform::Defaults {
  public:
    // Compared at each write, so a test can fill the store first and choose the failing key
    // afterwards.
    std::string failingKey;
    // Holds the real data and the write count, which a test reads directly.
    sim::MemoryDefaults inner;
    std::optional<Value> value(const std::string& d, const std::string& k) override {
        return inner.value(d, k);
    }
    bool setValue(const std::string& d, const std::string& k, const std::optional<Value>& v) override {
        // The && stops before the inner store is called, so a refused write neither changes data
        // nor counts as a write.
        return k != failingKey && inner.setValue(d, k, v);
    }
    bool setValues(const std::string& d, const Changes& changes) override {
        // One refused key turns down the whole batch before any of it reaches the inner store.
        return !changes.count(failingKey) && inner.setValues(d, changes);
    }
    bool synchronize(const std::string& d) override { return inner.synchronize(d); }
    std::vector<std::string> keys(const std::string& d) override { return inner.keys(d); }
    platform::ValueDict values(const std::string& d) override { return inner.values(d); }
};

} // namespace

TEST(SettingsChange, EveryKeyIncludingTheCoupledIconIsOneWriteThatLandsWhollyOrNotAtAll) {
    FailingDefaults store;
    UserDefaults defaults(store);
    sim::VirtualMainLoop loop;
    sim::SimNotifications notifications(loop);
    defaults.set("showsMenuBarIcon", Value(false));
    defaults.set("showsDockIcon", Value(true));
    store.failingKey = "thumbnailWidth";

    // showsDockIcon would bring the menu-bar icon back; the write of the whole change fails.
    auto error = SettingsChange::apply({{"showsDockIcon", Value(false)}, {"thumbnailWidth", Value(200.0)}},
                                       defaults, notifications);
    ASSERT_TRUE(error);
    // The message names the keys that were asked for, not the menu-bar icon that the rule would
    // have added.
    EXPECT_EQ(error->description(), "showsDockIcon, thumbnailWidth: couldn't be saved");
    EXPECT_EQ(defaults.storedObject("showsDockIcon"), Value(true));
    EXPECT_EQ(defaults.storedObject("showsMenuBarIcon"), Value(false));
    EXPECT_FALSE(defaults.storedObject("thumbnailWidth"));
    EXPECT_TRUE(notifications.posted().empty());

    store.failingKey.clear();
    const int writes = store.inner.writeCount(UserDefaults::kAppDomain);
    EXPECT_FALSE(SettingsChange::apply({{"showsDockIcon", Value(false)}, {"thumbnailWidth", Value(200.0)}},
                                       defaults, notifications));
    // Three keys land in this single write: the two asked for and showsMenuBarIcon, which the rule
    // turns on because the Dock icon goes off.
    EXPECT_EQ(store.inner.writeCount(UserDefaults::kAppDomain), writes + 1);
    EXPECT_EQ(defaults.storedObject("showsMenuBarIcon"), Value(true));
    EXPECT_EQ(defaults.storedObject("thumbnailWidth"), Value(200.0));
    EXPECT_EQ(notifications.posted().size(), 1u);
}

TEST(SettingsChange, IconRuleRunsAfterEachIconKeyInKeyOrder) {
    sim::MemoryDefaults store;
    UserDefaults defaults(store);
    sim::VirtualMainLoop loop;
    sim::SimNotifications notifications(loop);
    // The Dock icon is taken first, so menu bar off with Dock on stays: Dock only.
    EXPECT_FALSE(SettingsChange::apply({{"showsMenuBarIcon", Value(false)}, {"showsDockIcon", Value(true)}},
                                       defaults, notifications));
    // In the other order, menu bar off would meet a Dock icon that is still off, be turned back
    // on, and both icons would end up showing.
    EXPECT_EQ(defaults.storedObject("showsMenuBarIcon"), Value(false));
    // Both off: the menu-bar icon comes back on.
    EXPECT_FALSE(SettingsChange::apply({{"showsMenuBarIcon", Value(false)}, {"showsDockIcon", Value(false)}},
                                       defaults, notifications));
    EXPECT_EQ(defaults.storedObject("showsMenuBarIcon"), Value(true));
    EXPECT_EQ(defaults.storedObject("showsDockIcon"), Value(false));
}
