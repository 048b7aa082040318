/*
 * Checks the model of a settings page that sorts menu-bar items into Shown, Overflow and Hidden. A
 * simulated platform supplies the apps, their tracking flags and icon positions; the visibility
 * service takes them in on refresh(), and the model offers the result as lists and rows. The tests
 * sort, drop, hover and open the page through the model, then look at its texts, at the group the
 * visibility service reports, or at the log. The model is given the menu-bar services, so make()
 * has to run before it is built.
 */
#include "menubar/MenuBarScene.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/MenuBarSettingsModel.h"

#include <gtest/gtest.h>

using namespace pierwick;
using Group = MenuBarVisibility::Group;
using Model = MenuBarSettingsModel;

namespace {

// Two sets of services share one simulated platform: app supplies the preferences, and services,
// from the scene, the visibility and access of the menu bar.
struct MenuBarPage : ::testing::Test, test::MenuBarScene {
    Services app{sim.platform};
    LoginItem loginItem{{.workspace = sim.workspace,
                         .services = sim.serviceManagement,
                         .processes = sim.processes,
                         .bundle = sim.bundle,
                         .loop = sim.loop,
                         .log = sim.log,
                         .defaults = defaults,
                         .runLoopFor = {}}};
    // Null until scene() or the test builds it, so names() must not be called earlier. It is
    // declared after app and loginItem and therefore destroyed before them.
    std::unique_ptr<Model> model;
    const std::string own = "com.quillmoor.pierwick";

    // Shown, left to right: Zeta, alpha, Beta, ALPHA (weights fall to the right); Overflow: Gamma;
    // Hidden: Delta, Charlie.
    void scene() {
        grantBoth();
        // The name is also the end of the identifier, so alpha and ALPHA are two apps whose
        // identifiers differ only in case.
        for (auto name : {"Zeta", "alpha", "Beta", "ALPHA", "Gamma", "Delta", "Charlie"})
            launchApp(std::string("com.example.") + name, name);
        track({{"com.example.Zeta", true},
               {"com.example.alpha", true},
               {"com.example.Beta", true},
               {"com.example.ALPHA", true},
               {"com.example.Gamma", true},
               {"com.example.Delta", true},
               {"com.example.Charlie", true}});
        positions({{"status:com.example.Zeta::I", 9},
                   {"status:com.example.alpha::I", 8},
                   {"status:com.example.Beta::I", 7},
                   {"status:com.example.ALPHA::I", 6},
                   {"status:com.example.Gamma::I", 5},
                   {"status:com.example.Delta::I", 4},
                   {"status:com.example.Charlie::I", 3}});
        make();
        // Apps named in neither list stay in Shown, which leaves Zeta, alpha, Beta and ALPHA
        // there.
        services->visibility.setOverflowApps({"com.example.Gamma"});
        services->visibility.setHiddenApps({"com.example.Delta", "com.example.Charlie"});
        model = std::make_unique<Model>(Model::Context{.preferences = app.preferences(),
                                                       .menuBar = *services,
                                                       .loginItem = loginItem,
                                                       .services = sim.serviceManagement});
        services->visibility.refresh();
    }
    // Keeps the model's order, so comparing the result checks the sorting as well as the
    // membership.
    std::vector<std::string> names(Group g) const {
        std::vector<std::string> out;
        for (auto& i : model->list(g))
            out.push_back(i.name);
        return out;
    }
    // An app starts as the system would start it, with its launch notices.
    void start(const std::string& id) {
        sim::SimApp app;
        app.bundleIdentifier = id;
        app.name = id;
        sim.workspace.launch(app);
    }
    // Counts the log lines that begin with "refresh: "; rfind with position 0 matches only at the
    // start. The log also holds the refreshes made by the scene, so tests compare with a count
    // taken beforehand.
    int refreshes() const {
        return static_cast<int>(std::count_if(sim.log.entries.begin(), sim.log.entries.end(),
                                              [](auto& e) { return e.message.rfind("refresh: ", 0) == 0; }));
    }
};

using Names = std::vector<std::string>;

TEST_F(MenuBarPage, ListsByNameOrRightToLeftAndHiddenAlwaysByName) {
    scene();
    EXPECT_TRUE(model->sortByName.get());
    EXPECT_EQ(names(Group::shown),
              (Names{"alpha", "ALPHA", "Beta", "Zeta"})); // equal names keep menu-bar order
    EXPECT_EQ(model->endZoneText(Group::shown), "Drop here to move an app to Shown");
    // Right to left means rising weights: ALPHA 6, Beta 7, alpha 8, Zeta 9. Only in this order
    // does a place in the list stand for a place in the menu bar, so only now can rows be
    // reordered and the end zone speak of the left end.
    model->setSortByName(false);
    EXPECT_EQ(names(Group::shown), (Names{"ALPHA", "Beta", "alpha", "Zeta"})); // nearest the clock first
    EXPECT_EQ(model->endZoneText(Group::shown), "Drop here for the left end");
    EXPECT_TRUE(model->rows(Group::shown).front().canReorder);
    EXPECT_EQ(names(Group::hidden), (Names{"Charlie", "Delta"}));
    EXPECT_FALSE(model->rows(Group::hidden).front().canReorder);
    EXPECT_EQ(model->endZoneText(Group::hidden), "Drop here to move an app to Hidden");
    EXPECT_EQ(model->sortCaption().rfind("Top to bottom is right to left", 0), 0u);

    // The choice outlives the page.
    Model again({.preferences = app.preferences(),
                 .menuBar = *services,
                 .loginItem = loginItem,
                 .services = sim.serviceManagement});
    // The second model shares nothing with the first but the services it is given, so the setting
    // must have come from the preferences.
    EXPECT_FALSE(again.sortByName.get());

    // An empty group has a text of its own, whatever the sort order.
    services->visibility.setOverflowApps({});
    EXPECT_EQ(model->endZoneText(Group::overflow), "Nothing here. Drop an app to move it to Overflow.");
}

TEST_F(MenuBarPage, RowSubtitlesAndMenus) {
    grantBoth();
    launchApp("com.example.untracked", "Untracked");
    // Each app stands for one case: "untracked" runs but has no entry here, "gone" has an entry
    // but is not launched, "off" runs with its entry switched off, and the last is this app
    // itself.
    track({{"com.example.gone", true}, {"com.example.off", false}, {own, true}});
    launchApp("com.example.off", "Off");
    positions({{"module:WiFi", 9},
               {"status:com.example.untracked::I", 8},
               {"status:com.example.gone::I", 7},
               {"status:com.example.off::I", 6},
               {"status:" + own + "::Main", 5}});
    make();
    model = std::make_unique<Model>(Model::Context{.preferences = app.preferences(),
                                                   .menuBar = *services,
                                                   .loginItem = loginItem,
                                                   .services = sim.serviceManagement});
    services->visibility.refresh();

    struct Expect {
        std::optional<std::string> subtitle;
        std::vector<Group> moves;
        bool reset;
    };
    // Keyed by item, so the order of rows does not matter. An app that is switched on and in no
    // list may go to Overflow or Hidden, while one switched off is offered Shown and Overflow. The
    // system's own module can neither be moved nor reset, so it has no menu at all.
    std::map<std::string, Expect> expected{
        {"module:WiFi", {"macOS", {}, false}},
        {"status:com.example.untracked::I",
         {"Reorder only \u00b7 reopen the app to move it between groups", {}, true}},
        {"status:com.example.gone::I", {std::nullopt, {Group::overflow, Group::hidden}, false}},
        {"status:com.example.off::I", {"Off in System Settings", {Group::shown, Group::overflow}, true}},
        {"status:" + own + "::Main",
         {"Right-click the arrow for the same menu", {Group::overflow, Group::hidden}, false}},
    };
    // Counts rows over all groups: with five expected keys, a row left out gives 4 and a row
    // listed in two groups gives 6.
    size_t seen = 0;
    for (Group g : Model::kGroups)
        for (auto& row : model->rows(g)) {
            auto e = expected.find(row.item.key);
            // ASSERT, because the lines below dereference the iterator.
            ASSERT_NE(e, expected.end()) << row.item.key;
            ++seen;
            EXPECT_EQ(row.subtitle, e->second.subtitle) << row.item.key;
            EXPECT_EQ(row.moveTargets, e->second.moves) << row.item.key;
            EXPECT_EQ(row.canResetIcon, e->second.reset) << row.item.key;
            // A menu exists as soon as it has one entry: the untracked app has no group to move to
            // but still gets one for the reset.
            EXPECT_EQ(row.menuAvailable(), !e->second.moves.empty() || e->second.reset) << row.item.key;
        }
    EXPECT_EQ(seen, expected.size());
}

TEST_F(MenuBarPage, DropsAndHover) {
    scene();
    auto& v = services->visibility;
    // Copies taken before any drop, so the keys stay usable while the groups change. Sorting is by
    // name here, which makes shown[0] alpha and shown[1] ALPHA.
    auto shown = model->list(Group::shown);
    auto gamma = model->list(Group::overflow).front();
    // Name order: a row of the same group refuses; empty drops are refused everywhere.
    EXPECT_FALSE(model->dropOnRow(shown[1].key, shown[0], Group::shown));
    // No value stands for a drop that carried no key.
    EXPECT_FALSE(model->dropOnRow(std::nullopt, shown[0], Group::shown));
    EXPECT_FALSE(model->dropOnEnd(std::nullopt, Group::shown));
    // A key naming no item is taken and changes nothing.
    EXPECT_TRUE(model->dropOnEnd(std::string("status:nobody::X"), Group::hidden));
    // The true above says only that the drop was accepted, not that anything moved.
    EXPECT_EQ(names(Group::hidden), (Names{"Charlie", "Delta"}));
    // Another group's row moves the app there.
    EXPECT_TRUE(model->dropOnRow(gamma.key, shown[0], Group::shown));
    // Asks the visibility service instead of the model, to show that the drop reached the shared
    // state.
    EXPECT_EQ(v.group(gamma.bundleIdentifier), Group::shown);

    // Moving between rows can report the new row's enter before the old row's leave. A leave
    // therefore clears the target only if it comes from the target itself; otherwise the new
    // highlight would be lost.
    model->hoverRow(shown[0].key, true);
    model->hoverRow(shown[1].key, false); // a row that is not the target any more
    EXPECT_EQ(model->dropTarget.get(), shown[0].key);
    // Gamma has joined the group by now but sorts between Beta and Zeta, so alpha is still the
    // first row.
    EXPECT_TRUE(model->rows(Group::shown).front().isDropTarget);
    model->hoverRow(shown[0].key, false);
    EXPECT_FALSE(model->dropTarget.get());
    // The end zones follow the same rule with a target of their own: leaving Shown does not clear
    // Hidden.
    model->hoverEnd(Group::hidden, true);
    model->hoverEnd(Group::shown, false);
    EXPECT_EQ(model->endTarget.get(), Group::hidden);
}

TEST_F(MenuBarPage, RefreshesWhileShown) {
    scene();
    int before = refreshes();
    // Appearing refreshes at once, without the loop having to advance.
    model->pageAppeared();
    EXPECT_EQ(refreshes(), before + 1);
    // Launches are answered after a delay: nothing at 0.9 seconds, both by 1.1. They are not
    // merged, so the count goes from 1 to 3 above the start.
    start("com.example.new");
    start("com.example.other");
    sim.loop.advance(0.9);
    EXPECT_EQ(refreshes(), before + 1);
    sim.loop.advance(0.2);
    EXPECT_EQ(refreshes(), before + 3); // one per launch
    // A change of access is not delayed: the refresh is there before the loop moves again.
    services->access.granted.set({});
    EXPECT_EQ(refreshes(), before + 4);

    model->pageDisappeared();
    start("com.example.late");
    services->access.granted.set({Container::menuBar});
    // Longer than the delay seen above, so a refresh still waiting for the late launch would show
    // up in the count.
    sim.loop.advance(2);
    EXPECT_EQ(refreshes(), before + 4);
}

TEST_F(MenuBarPage, TextsAndCrashHint) {
    // Seconds are cut, not rounded: 12.7 gives "12 s". Zero is no delay but means that hiding
    // again is switched off.
    for (auto [seconds, text] :
         std::vector<std::pair<double, std::string>>{{0, "Never"}, {5, "5 s"}, {12.7, "12 s"}})
        EXPECT_EQ(Model::rehideText(seconds), text);
    scene();
    // The model was built with these same preferences, so it sees each change without being
    // rebuilt.
    auto& prefs = app.preferences();
    prefs.menuBarHiderEnabled.set(false);
    EXPECT_FALSE(model->crashHintShown());
    prefs.menuBarHiderEnabled.set(true);
    // Fixes the condition for the next check: with no agent available the hint stays away even
    // while the hider is on.
    EXPECT_FALSE(loginItem.agentAvailable()); // the simulated bundle ships no agent
    EXPECT_FALSE(model->crashHintShown());
}

} // namespace
