/*
 * Checks how menu bar items are read from, and written to, the stored position weights: the
 * rightmost item has the smallest weight, and weights grow to the left. MenuBarLayout turns the
 * stored keys into named items, computes wanted weights from the three groups, and writes them
 * with a check and one retry. MenuBarVisibility sits above it: a move sets the app's switch, saves
 * the order in the defaults and then has the weights written. Both folders must be granted before
 * a write can succeed.
 */
#include "MenuBarScene.h"

#include <gtest/gtest.h>

using namespace pierwick;
using test::MenuBarScene;
using Container = MenuBarAccess::Container;
using Group = MenuBarVisibility::Group;

namespace {

struct Layout : ::testing::Test, MenuBarScene {
    // In a saved order this key is the border: hidden and overflow items stand left of it, shown
    // ones right.
    const std::string toggle = "status:com.quillmoor.pierwick::PierwickHiderToggle";
};

TEST_F(Layout, ItemsFromThePositionsLeftToRight) {
    grantBoth();
    launchApp("com.example.a", "ExampleA");
    // Falling weights give the order: ExampleA 7, Wi-Fi 5, Control Center 2, Display 1. Left out
    // are the toggle, the divider, the unknown kind of key, the app that is not running, and the
    // second key of ExampleA, which is already listed by its bundle key.
    positions({{"module:WiFi", 5},
               {"status:com.example.a::Item", 7},
               {"module:BentoBox-0", 2},
               {"module:Display-0", 1},
               {"status:com.example.c::Item", 3}, // not running, not tracked
               {"status:ExampleA::Other", 4},     // the executable's key of an app with a bundle key
               {toggle, 6},
               {"status:x::PierwickHiderDivider", 8},
               {"other:thing", 9}});
    make();
    auto items = services->layout.items({});
    std::vector<std::string> names;
    for (auto& i : items)
        names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ExampleA", "Wi-Fi", "Control Center", "Display"}));
    EXPECT_EQ(items[0].bundleIdentifier, std::optional<std::string>("com.example.a"));
    EXPECT_FALSE(items[1].bundleIdentifier);
    // A tracked app that is not running still counts.
    EXPECT_EQ(services->layout.items({"com.example.c"}).size(), 5u);

    // A text weight drops only that key.
    sim.containerPreferences.store(folder(Container::menuBar), "com.apple.MenuBar",
                                   "TrailingItemPreferredPositions",
                                   platform::ValueDict{{"module:WiFi", "left"}, {"module:FaceTime", 3}});
    // The store replaced the whole dictionary. Wi-Fi falls out for its text weight, which leaves
    // FaceTime as the one item.
    EXPECT_EQ(services->layout.items({}).size(), 1u);
}

TEST_F(Layout, OwnIdentityDependsOnWhereTheBundleLives) {
    make();
    EXPECT_EQ(services->layout.ownIdentity(), "com.quillmoor.pierwick");
    // Moved to a build folder, the same bundle is known by its executable's name and no longer by
    // its bundle identifier.
    sim.bundle.bundle_ = "/work/build/Pierwick.app";
    sim.bundle.executable_ = "/work/build/Pierwick.app/Contents/MacOS/Pierwick";
    EXPECT_EQ(services->layout.ownIdentity(), "Pierwick");
}

TEST_F(Layout, WeightsPlaceHiddenOverflowToggleShown) {
    // The arguments are shown, overflow and hidden, each from left to right. Counting starts at
    // the right end: b 1, a 2, T 3, c 4, e 5, d 6.
    auto w = MenuBarLayout::wantedWeights({"a", "b"}, {"c"}, {"d", "e"}, "T");
    EXPECT_EQ(w, (MenuBarLayout::Positions{{"a", 2}, {"b", 1}, {"T", 3}, {"c", 4}, {"d", 6}, {"e", 5}}));
    EXPECT_EQ(MenuBarLayout::wantedWeights({}, {}, {}, "T"), (MenuBarLayout::Positions{{"T", 1}}));
    // Twice in one list: the leftmost place; in two lists: the later list.
    EXPECT_EQ(MenuBarLayout::wantedWeights({"a", "b", "a"}, {"b"}, {}, "T"),
              (MenuBarLayout::Positions{{"a", 3}, {"b", 5}, {"T", 4}}));
}

TEST_F(Layout, WriteChangesOnlyWhatDiffersAndVerifies) {
    grantBoth();
    positions({{"module:WiFi", 1}, {"module:Clock", 9}, {toggle, 2}});
    make();
    // Wi-Fi 1 and toggle 2 are already stored. Clock is in none of the lists, so its 9 is no
    // difference and stays.
    EXPECT_TRUE(services->layout.write({"module:WiFi"}, {}, {}));
    EXPECT_TRUE(backups("positions-").empty()); // nothing differed

    EXPECT_TRUE(services->layout.write({"module:Clock", "module:WiFi", "module:New"}, {}, {}));
    EXPECT_EQ(
        storedPositions(),
        (MenuBarLayout::Positions{{"module:Clock", 3}, {"module:WiFi", 2}, {"module:New", 1}, {toggle, 4}}));
    ASSERT_EQ(backups("positions-").size(), 1u);
    EXPECT_TRUE(sim.log.contains("wrote 4 positions"));

    // macOS moves a key back once: the second attempt holds.
    int rewrites = 1;
    // The hook undoes the first write only, by putting back the weights from before it. Wi-Fi
    // should go from 2 to 1 and the toggle from 4 to 2, hence 2 positions on the retry.
    sim.containerPreferences.afterSet = [&](auto&, auto&, auto&) {
        if (rewrites-- > 0)
            positions({{"module:Clock", 3}, {"module:WiFi", 2}, {"module:New", 1}, {toggle, 4}});
    };
    EXPECT_TRUE(services->layout.write({"module:WiFi"}, {}, {}));
    EXPECT_TRUE(sim.log.contains("wrote 2 positions on retry"));

    // Now every write is wiped, so the second attempt fails its check as well and write gives up
    // with false.
    sim.containerPreferences.afterSet = [&](auto&, auto&, auto&) { positions({}); };
    EXPECT_FALSE(services->layout.write({"module:Clock"}, {}, {}));
    EXPECT_TRUE(sim.log.contains("positions didn't verify after two attempts"));

    MenuBarScene ungranted;
    ungranted.make();
    EXPECT_FALSE(ungranted.services->layout.write({}, {}, {}));
}

TEST_F(Layout, MovesWriteSwitchesThenTheOrder) {
    grantBoth();
    track({{"com.a", true}, {"com.b", true}});
    launchApp("com.a", "A");
    launchApp("com.b", "B");
    positions({{"status:com.a::Item", 3}, {"status:com.b::Item", 2}, {"module:WiFi", 1}, {toggle, 4}});
    auto& v = make();
    v.refresh();
    ASSERT_EQ(v.items.get().size(), 3u);
    // A copy, so it stays valid when a move replaces the list of items.
    auto itemA = v.items.get()[0];

    v.move(itemA, Group::hidden);
    EXPECT_EQ(allowed("com.a"), false);
    EXPECT_EQ(*defaults.stringArrayForKey("menuBar.order"),
              (std::vector<std::string>{"status:com.a::Item", toggle, "status:com.b::Item", "module:WiFi"}));
    EXPECT_EQ(storedPositions().at("status:com.a::Item"), 4);
    EXPECT_EQ(storedPositions().at(toggle), 3);

    // Within the shown group: the dragged key lands right of the target.
    v.move("status:com.b::Item", v.items.get().back());
    EXPECT_EQ(*defaults.stringArrayForKey("menuBar.order"),
              (std::vector<std::string>{"status:com.a::Item", toggle, "module:WiFi", "status:com.b::Item"}));
    // Onto itself, and within the hidden group: nothing.
    const int sets = sim.containerPreferences.sets;
    // Counting the sets catches even a write that would store the same weights again.
    v.move("status:com.b::Item", *std::find_if(v.items.get().begin(), v.items.get().end(),
                                               [](auto& i) { return i.key == "status:com.b::Item"; }));
    v.moveToEnd("status:com.a::Item", Group::hidden);
    EXPECT_EQ(sim.containerPreferences.sets, sets);
    // A module never leaves the shown group.
    auto wifi = *std::find_if(v.items.get().begin(), v.items.get().end(),
                              [](auto& i) { return i.key == "module:WiFi"; });
    EXPECT_FALSE(v.canMove(wifi));
    v.moveToEnd("module:WiFi", Group::overflow);
    EXPECT_EQ(v.group(wifi.bundleIdentifier), Group::shown);

    // Reveal restores the saved order 0.6 s and 1.6 s later while still revealed.
    sim.loop.advance(1);
    positions({{"status:com.a::Item", 1}, {"status:com.b::Item", 2}, {"module:WiFi", 3}, {toggle, 9}});
    v.setReveal(MenuBarVisibility::Reveal::all);
    EXPECT_EQ(allowed("com.a"), true);
    sim.loop.advance(0.7);
    // At 0.7 s only the first of the two restores has run. The saved order gives a 4, toggle 3,
    // Wi-Fi 2, b 1: revealing switches a on but leaves it in the hidden group's place.
    EXPECT_EQ(storedPositions().at("status:com.a::Item"), 4);
    EXPECT_EQ(storedPositions().at(toggle), 3);
    EXPECT_EQ(storedPositions().at("status:com.b::Item"), 1);
}

TEST_F(Layout, AppsThatAreNotRunningAreNamedAndDrawnFromWhereTheyAreInstalled) {
    grantBoth();
    auto install = [&](const std::string& id, const std::string& name) {
        sim::SimApp app;
        app.bundleIdentifier = id;
        app.name = name;
        app.bundlePath = "/Applications/" + name + ".app";
        sim.workspace.installed[app.bundlePath] = app;
        return app.bundlePath;
    };
    const auto path = install("com.example.c", "Example C");
    positions({{"status:com.example.c::Item", 3}, {"status:com.example.gone::Item", 2}, {"module:WiFi", 1}});
    make();
    // Neither app is running, so they are listed only because they are passed in as tracked.
    auto items = services->layout.items({"com.example.c", "com.example.gone"});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Example C");
    EXPECT_EQ(items[1].name, "com.example.gone"); // installed nowhere: its identity
    auto icon = items[0].icon(sim.workspace);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->rgba, sim.workspace.iconForFile(path)->rgba);
    EXPECT_FALSE(items[1].icon(sim.workspace));
    // A module shows Control Center's icon, once the system has Control Center.
    EXPECT_FALSE(items[2].icon(sim.workspace));
    const auto controlCenter = install("com.apple.controlcenter", "ControlCenter");
    // The same item had no icon a moment ago: the icon is looked up at each call and not kept from
    // when the item was made.
    EXPECT_EQ(items[2].icon(sim.workspace)->rgba, sim.workspace.iconForFile(controlCenter)->rgba);
}

TEST_F(Layout, AppsInTheUsersApplicationsFolderAreNamedAndDeduplicatedLikeInstalledOnes) {
    grantBoth();
    sim::SimApp app;
    app.bundleIdentifier = "com.example.web";
    app.name = "Web";
    app.bundlePath = files.home + "/Applications/Web.apps.app";
    app.executablePath = app.bundlePath + "/Contents/MacOS/Web";
    sim.desktop.addApp(app);
    sim.workspace.installed[app.bundlePath] = app;
    // The executable's key of an app that also has a bundle key: one item, named without ".app" once.
    positions({{"status:Web::Item", 2}, {"status:com.example.web::Item", 1}});
    make();
    auto items = services->layout.items({});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].key, "status:com.example.web::Item");
    EXPECT_EQ(items[0].name, "Web.apps");
}

} // namespace
