// The saved left-to-right order: putting it back after items were switched on, the own item's moves,
// the places of apps that show no item at the moment, and one presence scan per reveal or move.

#include "MenuBarScene.h"

#include <gtest/gtest.h>

using namespace pierwick;
using test::MenuBarScene;
using Group = MenuBarVisibility::Group;
using Reveal = MenuBarVisibility::Reveal;
using Keys = std::vector<std::string>;

namespace {

struct Order : ::testing::Test, MenuBarScene {
    const std::string toggle = "status:com.quillmoor.pierwick::PierwickHiderToggle";
    const std::string own = "status:com.quillmoor.pierwick::Item";
    int scans = 0;

    MenuBarVisibility& makeCounting() {
        return make([this](auto done) {
            ++scans;
            done({});
        });
    }
    static std::string key(const std::string& app) { return "status:com.example." + app + "::Item"; }
    Keys savedOrder() const { return defaults.stringArrayForKey("menuBar.order").value_or(Keys{}); }
    MenuBarLayout::Item item(MenuBarVisibility& v, const std::string& k) {
        for (auto& i : v.items.get())
            if (i.key == k) return i;
        ADD_FAILURE() << "no item " << k;
        return {};
    }
};

TEST_F(Order, RestoringPutsUnsavedShownKeysNextToTheToggleAndOthersAtTheirGroupsEnd) {
    grantBoth();
    track({{"com.example.a", true},
           {"com.example.b", true},
           {"com.example.c", true},
           {"com.example.d", true},
           {"com.example.e", true}});
    positions(
        {{key("a"), 1}, {key("b"), 2}, {key("c"), 3}, {key("d"), 4}, {key("e"), 5}, {"module:WiFi", 6}});
    auto& v = make();
    v.setOverflowApps({"com.example.c", "com.example.e"});
    v.setHiddenApps({"com.example.d"});
    // b is saved twice: its first place counts, so it stands left of a.
    defaults.set("menuBar.order", platform::Value(platform::ValueArray{key("d"), key("c"), toggle, key("b"),
                                                                       key("a"), key("b")}));
    v.restoreSavedOrder();
    // Shown: WiFi (unsaved) first, then b, a. Overflow: c, then e (unsaved). Hidden: d.
    EXPECT_EQ(storedPositions(), (MenuBarLayout::Positions{{"module:WiFi", 3},
                                                           {key("b"), 2},
                                                           {key("a"), 1},
                                                           {toggle, 4},
                                                           {key("c"), 6},
                                                           {key("e"), 5},
                                                           {key("d"), 7}}));
    EXPECT_FALSE(v.lastError.get());

    // Only with the hider on and both folders granted.
    positions({{key("a"), 1}});
    hiderEnabled = false;
    v.restoreSavedOrder();
    EXPECT_EQ(storedPositions(), (MenuBarLayout::Positions{{key("a"), 1}}));
}

TEST_F(Order, TheOwnItemMovesWithoutASwitchToTheBoundaryOfItsGroup) {
    grantBoth();
    track({{"com.example.a", true}, {"com.example.quiet", true}, {"com.quillmoor.pierwick", true}});
    positions({{key("a"), 1}, {key("quiet"), 2}, {own, 3}, {toggle, 4}});
    auto& v = make([](auto done) { done({"com.example.a"}); }); // quiet shows no item: not listed
    v.refresh();
    sim.loop.runPending();
    ASSERT_EQ(v.itemsIn(Group::shown).size(), 2u);
    const auto switchesBefore = trackedRoot();

    v.move(item(v, own), Group::overflow);
    EXPECT_EQ(v.ownIconGroup(), Group::overflow);
    EXPECT_EQ(trackedRoot(), switchesBefore);
    // Unlisted items take part; the own item goes to the overflow group's right end.
    EXPECT_EQ(savedOrder(), (Keys{own, toggle, key("quiet"), key("a")}));

    v.move(item(v, own), Group::shown);
    EXPECT_EQ(v.ownIconGroup(), Group::shown);
    EXPECT_EQ(savedOrder(), (Keys{toggle, own, key("quiet"), key("a")}));
    EXPECT_EQ(storedPositions().at(own), 3);
    EXPECT_EQ(trackedRoot(), switchesBefore);
}

TEST_F(Order, AMoveKeepsThePlacesOfAppsThatShowNoItemNow) {
    grantBoth();
    track({{"com.example.a", true}, {"com.example.b", true}});
    positions({{key("a"), 1}, {key("b"), 2}, {toggle, 3}});
    defaults.set("menuBar.order",
                 platform::Value(platform::ValueArray{key("gone"), toggle, key("b"), key("away"), key("a")}));
    auto& v = make();
    v.refresh();
    v.move(item(v, key("b")), Group::hidden);
    EXPECT_EQ(savedOrder(), (Keys{key("gone"), key("b"), toggle, key("away"), key("a")}));
    // Back again: b goes next to the toggle, where "away" keeps its place.
    v.move(item(v, key("b")), Group::shown);
    EXPECT_EQ(savedOrder(), (Keys{key("gone"), toggle, key("away"), key("b"), key("a")}));
}

TEST_F(Order, ARevealAndAMoveEachScanOnce) {
    grantBoth();
    track({{"com.example.a", true}, {"com.example.b", true}});
    positions({{key("a"), 1}, {key("b"), 2}, {toggle, 3}});
    defaults.set("menuBar.order", platform::Value(platform::ValueArray{toggle, key("b"), key("a")}));
    auto& v = makeCounting();
    v.setOverflowApps({"com.example.a"});
    v.applySwitches();
    sim.loop.advance(1);
    scans = 0;
    v.setReveal(Reveal::overflow); // switches, then the order put back 0.6 s and 1.6 s later
    sim.loop.advance(2);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(allowed("com.example.a"), true);

    scans = 0;
    v.move(item(v, key("b")), Group::overflow); // switches, order, and the refresh 0.4 s later
    sim.loop.advance(1);
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(v.present.get().has_value());
}

} // namespace
