/*
 * Exercises the in-memory settings object against a store that counts its writes. Each test plants
 * raw values through the fixture, builds a Preferences over the same UserDefaults, then compares
 * the typed properties with what is really stored. Values planted before construction are read by
 * the constructor, later ones by reload(), and a property setter goes the other way and writes to
 * the store. The write count is what tells a value that was only read, replaced or defaulted from
 * one that was saved.
 */
#include "Pierwick/core/Preferences.h"
#include "Platform/Sim/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace pierwick;
using platform::Value;

namespace {

// The memory is declared before the defaults built on it, because members are initialised in
// declaration order. Each test gets its own fixture, so nothing stored by one test reaches the
// next.
struct Store : ::testing::Test {
    sim::MemoryDefaults memory;
    UserDefaults defaults{memory};
    // Goes past the Preferences object, so a test can plant values that a typed property could not
    // write, such as "Quit" for an action.
    void store(const std::string& key, Value v) { defaults.set(key, std::move(v)); }
    // A key with nothing stored comes back as an empty Value, so a failed expectation shows a
    // mismatch instead of reading an empty optional.
    Value stored(const std::string& key) { return defaults.storedObject(key).value_or(Value()); }
};

TEST_F(Store, DefaultsTableHas28TypedEntries) {
    const auto& table = Preferences::defaultValues();
    ASSERT_EQ(table.size(), 28u);
    EXPECT_EQ(table[2].first, "accentColor");
    EXPECT_TRUE(Preferences::defaultValue("thumbnailWidth")->isReal());
    EXPECT_TRUE(Preferences::defaultValue("dragModifiers")->isInteger());
    // Keys without a built-in default give an empty result. The third key differs from hoverDelay
    // only in its first letter, so the lookup is case-sensitive.
    EXPECT_FALSE(Preferences::defaultValue("snapShortcuts"));
    EXPECT_FALSE(Preferences::defaultValue("appIcon"));
    EXPECT_FALSE(Preferences::defaultValue("HoverDelay"));
    // One default looked up alone is the table's.
    for (const auto& [key, value] : table)
        EXPECT_EQ(Preferences::defaultValue(key), value) << key;
}

TEST_F(Store, FreshUserReadsDefaultsAndStoresNothing) {
    Preferences p(defaults);
    EXPECT_TRUE(p.showsMenuBarIcon.get());
    EXPECT_FALSE(p.showsDockIcon.get());
    EXPECT_DOUBLE_EQ(p.hoverDelay.get(), 0.1);
    EXPECT_DOUBLE_EQ(p.thumbnailWidth.get(), 220.0);
    // The mask 6 stands for control plus option.
    EXPECT_EQ(p.dragModifiers.get(), ModifierKeys(6));
    EXPECT_EQ(p.middleClickAction.get(), DockAction::newWindow);
    EXPECT_EQ(p.scrollDownAction.get(), DockAction::hide);
    EXPECT_TRUE(p.snapShortcuts.get().empty());
    // Falling back to a default must not save it, or a later change of the default would no longer
    // reach this user.
    EXPECT_EQ(memory.writeCount(UserDefaults::kAppDomain), 0);
}

TEST_F(Store, DockIconRuleAndFallbacksAtCreationAndReload) {
    // With both icons stored off there would be no icon left, so the object shows the menu-bar
    // icon while the store keeps its false.
    store("showsDockIcon", false);
    store("showsMenuBarIcon", false);
    // Raw names are matched exactly, so "Quit" is not quit. An unknown name gives none, not the
    // default newWindow.
    store("middleClickAction", "Quit");
    // One entry that is not text spoils the whole dictionary: the well-formed "maximize" is
    // dropped along with "bad".
    store("snapShortcuts", Value(platform::ValueDict{{"maximize", "36:6144"}, {"bad", std::int64_t{1}}}));
    store("hoverDelay", 5.0);
    Preferences p(defaults);
    EXPECT_TRUE(p.showsMenuBarIcon.get());
    EXPECT_EQ(stored("showsMenuBarIcon"), Value(false)); // not written back at creation
    EXPECT_EQ(p.middleClickAction.get(), DockAction::none);
    EXPECT_TRUE(p.snapShortcuts.get().empty());
    EXPECT_DOUBLE_EQ(p.hoverDelay.get(), 5.0); // never clamped

    // A reload reads and takes the same rules, and writes nothing back: a write-back could undo
    // another process's newer value.
    const int writes = memory.writeCount(UserDefaults::kAppDomain);
    p.reload();
    EXPECT_TRUE(p.showsMenuBarIcon.get());
    EXPECT_EQ(p.middleClickAction.get(), DockAction::none);
    EXPECT_EQ(memory.writeCount(UserDefaults::kAppDomain), writes);
    EXPECT_EQ(stored("showsMenuBarIcon"), Value(false));
    EXPECT_EQ(stored("middleClickAction"), Value("Quit"));
    EXPECT_FALSE(defaults.storedObject("thumbnailWidth"));
}

TEST_F(Store, DockOnlyKeepsBothStoredValues) {
    store("showsDockIcon", true);
    store("showsMenuBarIcon", false);
    Preferences p(defaults);
    // The rule steps in only when both icons are off, so a Dock icon that is on lets the menu-bar
    // icon stay off.
    EXPECT_FALSE(p.showsMenuBarIcon.get());
    EXPECT_TRUE(p.showsDockIcon.get());
}

TEST_F(Store, AssignmentWritesAlwaysAndNotifiesOnlyOnChange) {
    Preferences p(defaults);
    int told = 0;
    auto sub = p.hoverDelay.observe([&] { ++told; });
    // The default is already 0.1, so observers hear nothing, yet the key was absent from the store
    // and is now written.
    p.hoverDelay.set(0.1);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(stored("hoverDelay"), Value(0.1));
    p.hoverDelay.set(0.4);
    EXPECT_EQ(told, 1);
    p.middleClickAction.set(DockAction::hideOthers);
    EXPECT_EQ(stored("middleClickAction"), Value("hideOthers"));
    p.dragModifiers.set(ModifierKeys::command | ModifierKeys::shift);
    EXPECT_EQ(stored("dragModifiers"), Value(std::int64_t{9}));

    int shortcuts = 0;
    auto sub2 = p.snapShortcuts.observe([&] { ++shortcuts; });
    p.snapShortcuts.setEntry("maximize", "36:6144");
    p.snapShortcuts.setEntry("maximize", "36:6144"); // in place: notifies without comparing
    EXPECT_EQ(shortcuts, 2);
    EXPECT_EQ(stored("snapShortcuts"), Value(platform::ValueDict{{"maximize", "36:6144"}}));
    // Removing the last entry leaves an empty dictionary stored; the key itself stays.
    p.snapShortcuts.removeEntry("maximize");
    EXPECT_EQ(stored("snapShortcuts"), Value(platform::ValueDict{}));
}

TEST_F(Store, ReloadTellsOnlyChangedPropertiesOnce) {
    Preferences p(defaults);
    std::vector<std::string> told;
    auto a = p.snappingEnabled.observe([&] { told.push_back("snappingEnabled"); });
    auto b = p.previewsEnabled.observe([&] { told.push_back("previewsEnabled"); });
    store("snappingEnabled", false);
    // Only snappingEnabled differs from the value in memory. The second reload finds them equal,
    // so the list stays at one entry.
    p.reload();
    EXPECT_EQ(told, std::vector<std::string>{"snappingEnabled"});
    p.reload();
    EXPECT_EQ(told.size(), 1u);
}

// A reload takes the keys in its own order, not in the order of the defaults or of the rows.
TEST_F(Store, ReloadTellsInItsReadingOrder) {
    Preferences p(defaults);
    std::vector<std::string> told;
    // The callback refers to the property itself, which belongs to p, so it stays usable after
    // this lambda has returned.
    auto watch = [&](auto& setting) {
        return setting.observe([&told, &setting] { told.push_back(setting.key()); });
    };
    auto a = watch(p.menuBarAutoRehideSeconds), b = watch(p.snapSidesEnabled),
         c = watch(p.snapShortcutsEnabled), d = watch(p.hoverDelay), e = watch(p.dockWatchdogEnabled),
         f = watch(p.showsMenuBarIcon), g = watch(p.snapArrowModifiers), h = watch(p.snapShortcuts);
    // The Dock icon has to be on here. Without it the icon rule would hold the menu-bar icon at
    // true, and its change would be missing from the list.
    store("showsDockIcon", true);
    store("showsMenuBarIcon", false);
    store("dockWatchdogEnabled", true);
    store("hoverDelay", 0.5);
    store("snapShortcutsEnabled", false);
    store("snapSidesEnabled", false);
    store("snapShortcuts", Value(platform::ValueDict{{"maximize", "36:6144"}}));
    store("snapArrowModifiers", std::int64_t{9});
    store("menuBarAutoRehideSeconds", 0.0);
    p.reload();
    EXPECT_EQ(told, (std::vector<std::string>{"showsMenuBarIcon", "dockWatchdogEnabled", "hoverDelay",
                                              "snapShortcutsEnabled", "snapSidesEnabled", "snapShortcuts",
                                              "snapArrowModifiers", "menuBarAutoRehideSeconds"}));
}

TEST_F(Store, TrackingScopeFiresOnceBeforeAnyReadPropertyChanges) {
    Preferences p(defaults);
    int fired = 0;
    bool sawOld = false;
    // Only properties read inside the first function are tracked. previewsEnabled has to start as
    // true, because && would otherwise skip the second getter and leave snappingEnabled untracked.
    withObservationTracking([&] { return p.previewsEnabled.get() && p.snappingEnabled.get(); },
                            [&] {
                                ++fired;
                                sawOld =
                                    p.snappingEnabled.get(); // still the old value: told before the change
                            });
    p.hoverDelay.set(0.7); // not read in the scope
    EXPECT_EQ(fired, 0);
    // The first change uses up the scope, so the change of previewsEnabled after it no longer
    // fires.
    p.snappingEnabled.set(false);
    p.previewsEnabled.set(false);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(sawOld);
}

} // namespace
