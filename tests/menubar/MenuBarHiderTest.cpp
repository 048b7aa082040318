/*
 * Drives a MenuBarHider through clicks on a simulated status bar and through time on a simulated
 * main loop. A click changes the reveal state of the MenuBarVisibility behind it, which in turn
 * sets the apps' switches and the toggle's symbol; the tests read all three. Delays pass only when
 * a test advances the loop. The toggle exists between install and uninstall, so install comes
 * before the first click.
 */
#include "Pierwick/menubar/MenuBarHider.h"
#include "MenuBarScene.h"

#include <gtest/gtest.h>

using namespace pierwick;
using Reveal = MenuBarVisibility::Reveal;
using platform::StatusBar;

namespace {

// The hider's callbacks read pointer and rehideSeconds through this, so a test can change either
// one midway. Members are destroyed before the scene base, so the hider goes while the simulated
// parts it refers to still exist.
struct Hider : ::testing::Test, test::MenuBarScene {
    double rehideSeconds = 10;
    platform::BottomLeftPoint pointer{500, 100};
    std::unique_ptr<MenuBarHider> hider;
    MenuBarVisibility* v = nullptr;

    Hider() {
        // The screen is 900 high and its usable area ends at 875. A pointer at y 890 is therefore
        // in the menu bar, and one at y 100 is below it.
        sim.desktop.screens.list = {{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 2}};
        grantBoth();
        track({{"com.overflow", true}, {"com.hidden", true}});
        v = &make();
        v->setOverflowApps({"com.overflow"});
        v->setHiddenApps({"com.hidden"});
        hider = std::make_unique<MenuBarHider>(
            MenuBarHider::Context{.statusBar = sim.statusBar,
                                  .workspace = sim.workspace,
                                  .screens = sim.desktop.screens,
                                  .mainLoop = sim.loop,
                                  .visibility = *v,
                                  .pointerLocation = [this] { return pointer; },
                                  .autoRehideSeconds = [this] { return rehideSeconds; },
                                  .makeMenu =
                                      [] {
                                          platform::StatusMenuEntry settings;
                                          settings.title = "Settings…";
                                          return std::vector<platform::StatusMenuEntry>{settings};
                                      }});
    }
    StatusBar::ItemId item() const { return *hider->toggleItem(); }
    std::string symbol() const { return sim.statusBar.item(item())->symbol; }
};

TEST_F(Hider, ClicksRevealAndHideAndTheTimerRehidesBelowTheMenuBar) {
    hider->install();
    // A second install must not add a second toggle.
    hider->install();
    EXPECT_EQ(sim.statusBar.count(), 1u);
    EXPECT_EQ(symbol(), "chevron.left");
    EXPECT_EQ(allowed("com.overflow"), false);

    sim.statusBar.click(item());
    EXPECT_EQ(v->reveal.get(), Reveal::overflow);
    EXPECT_EQ(symbol(), "chevron.right");
    EXPECT_EQ(allowed("com.overflow"), true);
    EXPECT_EQ(allowed("com.hidden"), false);

    // The pointer rests in the menu bar when the delay ends: put off in steps of 2 s.
    pointer = {500, 890};
    // The click set a delay of 10 s. At 10 s the pointer is in the menu bar, so the next look
    // comes at 12 s; by 12.01 s the pointer has left and the items are hidden. The extra 0.01
    // carries the loop past the deadline.
    sim.loop.advance(10.01);
    EXPECT_EQ(v->reveal.get(), Reveal::overflow);
    pointer = {500, 100};
    sim.loop.advance(2);
    EXPECT_EQ(v->reveal.get(), Reveal::none);
    EXPECT_EQ(symbol(), "chevron.left");

    // Option: everything; a second click hides at once and cancels the re-hide.
    sim.statusBar.modifierFlags = platform::EventFlags::option;
    sim.statusBar.click(item());
    EXPECT_EQ(v->reveal.get(), Reveal::all);
    EXPECT_EQ(allowed("com.hidden"), true);
    // The simulated flags stay set until changed, so without this the next click would count as an
    // Option click too.
    sim.statusBar.modifierFlags = platform::EventFlags::none;
    sim.statusBar.click(item());
    EXPECT_EQ(v->reveal.get(), Reveal::none);
    EXPECT_TRUE(hider->isCollapsed());

    // Never re-hidden with a delay of 0.
    rehideSeconds = 0;
    sim.statusBar.click(item());
    sim.loop.advance(120);
    EXPECT_EQ(v->reveal.get(), Reveal::overflow);
}

TEST_F(Hider, WithoutAScreenTheItemsAreHiddenWhenTheDelayEnds) {
    hider->install();
    sim.statusBar.click(item());
    ASSERT_EQ(v->reveal.get(), Reveal::overflow);
    // Nowhere to tell the menu bar from: even a pointer at its height does not put the re-hide off.
    sim.desktop.screens.list.clear();
    // The screens were removed after the click, so this also shows that they are looked up when
    // the delay ends.
    pointer = {500, 890};
    sim.loop.advance(10.01);
    EXPECT_EQ(v->reveal.get(), Reveal::none);
    EXPECT_TRUE(hider->isCollapsed());
}

TEST_F(Hider, RightOrControlClickOpensTheMenuAndChangesNothing) {
    hider->install();
    sim.statusBar.click(item(), true);
    sim.statusBar.click(item(), false, platform::EventFlags::control);
    ASSERT_EQ(sim.statusBar.shownMenus.size(), 2u);
    EXPECT_EQ(sim.statusBar.shownMenus[0][0].title, "Settings…");
    EXPECT_TRUE(sim.statusBar.item(item())->menu.empty()); // detached again
    EXPECT_TRUE(hider->isCollapsed());
    EXPECT_EQ(v->reveal.get(), Reveal::none);
    // A status item that keeps its menu opens it on every click, so a plain click that reveals
    // again shows the menu really was removed.
    sim.statusBar.click(item());
    EXPECT_EQ(v->reveal.get(), Reveal::overflow);
}

TEST_F(Hider, UninstallBringsEverythingBackAndLaunchesRestoreTheOrder) {
    hider->install();
    defaults.set("menuBar.order", platform::Value(platform::ValueArray{"module:WiFi"}));
    positions({{"module:WiFi", 1}});
    launchApp("com.other", "Other");
    sim::SimApp app;
    app.bundleIdentifier = "com.hidden";
    app.bundlePath = "/Applications/Hidden.app";
    app.executablePath = "/Applications/Hidden.app/Contents/MacOS/Hidden";
    sim.workspace.launch(app);
    sim.loop.advance(0.01);                 // the launch notices arrive on the loop
    EXPECT_EQ(allowed("com.hidden"), true); // its launch window
    sim.loop.advance(2);
    // The stored weights lack the toggle's key, so restoring the order finds a difference and
    // makes a backup before writing.
    EXPECT_FALSE(backups("positions-").empty()); // the saved order was written back
    sim.loop.advance(2);
    EXPECT_EQ(allowed("com.hidden"), false);

    hider->uninstall();
    EXPECT_EQ(sim.statusBar.count(), 0u);
    // With the toggle gone there is nothing left to click, so uninstalling has to leave everything
    // revealed.
    EXPECT_EQ(v->reveal.get(), Reveal::all);
    EXPECT_EQ(allowed("com.hidden"), true);
    EXPECT_EQ(allowed("com.overflow"), true);
    EXPECT_FALSE(hider->isCollapsed());
}

} // namespace
