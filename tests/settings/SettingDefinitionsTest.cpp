// One definition per setting: the defaults, the command line's settings table and the settings
// window's controls name the same settings, and every slider spans the bounds of its setting's row.
// A setting added to one of them and not the others fails here, by name.

#include "menubar/MenuBarScene.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/core/SettingsRegistry.h"
#include "Pierwick/settings/SettingsView.h"
#include "Pierwick/ui/SettingsForm.h"
#include "Pierwick/ui/ValueSlider.h"
#include "support/OffscreenApp.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace pierwick;

namespace {

// The scene base is built before the members, so its sim is ready when app takes the platform from
// it. Members are destroyed in reverse order: view, with all its pages, goes before app, and app
// before the scene.
struct SettingDefinitions : ::testing::Test, test::MenuBarScene {
    SettingDefinitions() {
        // Qt allows no widget before the application object exists, so this comes first and view
        // stays null until the body creates it.
        test::offscreenApp();
        sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
        grantBoth();
        make();
        app.lend(services.get()); // the Menu Bar page is made only where menu-bar management is offered
        // Created only after the permissions are granted and the scene's services are lent, since
        // the set of pages depends on them.
        view = std::make_unique<SettingsView>();
        // The returned page is dropped; the calls are there so that each tab's page is under view
        // before the tests search its children.
        for (int i = 0; i < static_cast<int>(SettingsView::kTabs.size()); ++i)
            view->page(i);
    }
    test::TestServices app{sim.platform};
    std::unique_ptr<SettingsView> view;

    // The settings the controls of every page are marked with.
    std::set<std::string> shownOnPages() {
        // findChildren searches the whole tree, hidden widgets included. One control may carry
        // several keys, hence the inner loop, and a key marked on two controls is counted once
        // without a failure.
        std::set<std::string> keys;
        for (auto* control : view->findChildren<QWidget*>())
            for (const QString& key : markedSettings(*control))
                keys.insert(key.toStdString());
        return keys;
    }
};

TEST_F(SettingDefinitions, TheDefaultsTheTableAndThePagesNameTheSameSettings) {
    // A set would swallow a repeated key silently, so the result of each insert is checked while
    // the sets are filled.
    std::set<std::string> defaults, table;
    for (auto& [key, value] : Preferences::defaultValues())
        EXPECT_TRUE(defaults.insert(key).second) << key << " has two defaults";
    for (auto& row : SettingsRegistry::all()) {
        EXPECT_TRUE(table.emplace(row.key).second) << row.key << " has two rows";
        EXPECT_FALSE(row.group.empty()) << row.key << " has no group";
    }
    const std::set<std::string> pages = shownOnPages();

    // Where a setting is defined, when not in all three; each with its reason.
    struct Exception {
        // Read in this order in the entries below: {false, true, true} means no default, but a row
        // and a control.
        bool inDefaults, inTable, onPages;
        const char* reason;
    };
    // An entry is exact, not a mere permission: giving appIcon a default would fail the test until
    // its entry here changes too.
    const std::map<std::string, Exception> exceptions = {
        {"hasCompletedOnboarding",
         {true, false, false,
          "the first-run guide's own record that it was seen, not a choice the user makes"}},
        {"appIcon",
         {false, true, true,
          "absent until an icon is chosen: an absent key reads as rise, here and in the Dock-tile plug-in"}},
        {"snapShortcuts",
         {false, false, true,
          "a map of recorded shortcuts, set on the Windows page only (the command line has no such kind); "
          "absent keeps the built-in Maximize keys"}},
    };

    // The union of all sources, so a key found in just one of them is still checked against the
    // other two. The exceptions are added as well: if snapShortcuts lost its control it would be
    // in no set, yet its entry would still be visited and fail.
    std::set<std::string> all = defaults;
    all.insert(table.begin(), table.end());
    all.insert(pages.begin(), pages.end());
    for (const auto& [key, exception] : exceptions)
        all.insert(key);
    for (const std::string& key : all) {
        const auto found = exceptions.find(key);
        // A key without an exception must be in all three places.
        const Exception expected =
            found != exceptions.end() ? found->second : Exception{true, true, true, ""};
        // The test reads the first character of reason, so the pointer must never be null. A
        // reason with text follows the key in parentheses in each failure message.
        SCOPED_TRACE(key + (*expected.reason ? std::string(" (") + expected.reason + ")" : ""));
        // Compared for equality, so an unexpected presence fails just as an absence does. These
        // checks don't stop the loop, and one run reports every mismatch.
        EXPECT_EQ(defaults.count(key) == 1, expected.inDefaults)
            << key << ": in Preferences::defaultValues()?";
        EXPECT_EQ(table.count(key) == 1, expected.inTable) << key << ": a row of the settings table?";
        EXPECT_EQ(pages.count(key) == 1, expected.onPages) << key << ": a control on a settings page?";
    }
    // A row is found by its exact key only.
    EXPECT_NE(SettingsRegistry::setting("hoverDelay"), nullptr);
    EXPECT_EQ(SettingsRegistry::setting("HoverDelay"), nullptr);
    // Settings whose exception says they have no row give null, just like an unknown key.
    EXPECT_EQ(SettingsRegistry::setting("hasCompletedOnboarding"), nullptr);
    EXPECT_EQ(SettingsRegistry::setting("snapShortcuts"), nullptr);
}

// The defaults, the rows and the store's reading each keep an order of their own.
TEST_F(SettingDefinitions, TheDefaultsAndTheRowsKeepTheirOwnOrders) {
    // Vectors, because the sets of the test above lose the order.
    std::vector<std::string> defaults, rows;
    for (auto& [key, value] : Preferences::defaultValues())
        defaults.push_back(key);
    for (auto& row : SettingsRegistry::all())
        rows.emplace_back(row.key);
    // Both lists hold 28 names and differ in one: hasCompletedOnboarding is only here, appIcon
    // only among the rows. The orders differ more: dockWatchdogEnabled is 19th here and 8th there.
    // A new setting must be entered at the same position as in the code.
    const std::vector<std::string> defaultsOrder = {
        "showsMenuBarIcon",         "showsDockIcon",         "accentColor",
        "hasCompletedOnboarding",   "previewsEnabled",       "hoverDelay",
        "thumbnailWidth",           "snappingEnabled",       "snapEdgeThreshold",
        "snapShortcutsEnabled",     "snapArrowModifiers",    "snapSidesEnabled",
        "snapTopEnabled",           "snapOptionDragEnabled", "tileMarginsEnabled",
        "modifierDragEnabled",      "dragModifiers",         "raiseOnModifierDrag",
        "dockWatchdogEnabled",      "dockActionsEnabled",    "middleClickAction",
        "scrollUpAction",           "scrollDownAction",      "nowPlayingWidgetEnabled",
        "scrollAdjustsMusicVolume", "calendarWidgetEnabled", "menuBarHiderEnabled",
        "menuBarAutoRehideSeconds"};
    const std::vector<std::string> rowsOrder = {"showsMenuBarIcon",
                                                "showsDockIcon",
                                                "appIcon",
                                                "accentColor",
                                                "previewsEnabled",
                                                "hoverDelay",
                                                "thumbnailWidth",
                                                "dockWatchdogEnabled",
                                                "nowPlayingWidgetEnabled",
                                                "calendarWidgetEnabled",
                                                "snappingEnabled",
                                                "snapSidesEnabled",
                                                "snapTopEnabled",
                                                "snapOptionDragEnabled",
                                                "tileMarginsEnabled",
                                                "snapEdgeThreshold",
                                                "snapShortcutsEnabled",
                                                "snapArrowModifiers",
                                                "modifierDragEnabled",
                                                "dragModifiers",
                                                "raiseOnModifierDrag",
                                                "dockActionsEnabled",
                                                "middleClickAction",
                                                "scrollUpAction",
                                                "scrollDownAction",
                                                "scrollAdjustsMusicVolume",
                                                "menuBarHiderEnabled",
                                                "menuBarAutoRehideSeconds"};
    EXPECT_EQ(defaults, defaultsOrder);
    EXPECT_EQ(rows, rowsOrder);
}

// The slider's ends are its row's bounds (a step that does not divide the range would stop short of
// the top); every number row has a slider.
TEST_F(SettingDefinitions, EverySliderSpansTheBoundsOfItsRow) {
    const SettingsRegistry registry(app.appDefaults());
    // Reads the setting back through the registry rather than from the slider, so a move has to
    // reach the store to count. The key must have a row and its value must parse as a number, as
    // both results are dereferenced unchecked.
    auto stored = [&](const std::string& key) {
        return *SettingsRegistry::parseNumber(registry.currentValue(*SettingsRegistry::setting(key)));
    };
    std::set<std::string> sliders, numbers;
    for (auto* slider : view->findChildren<ValueSlider*>()) {
        const QStringList marked = markedSettings(*slider);
        // Stops the test here, because front() needs an element and a second key would leave open
        // which row's bounds apply.
        ASSERT_EQ(marked.size(), 1) << slider->title().toStdString();
        const std::string key = marked.front().toStdString();
        SCOPED_TRACE(key);
        sliders.insert(key);
        const SettingsRegistry::Number& row = SettingsRegistry::range(key);
        // Going to the top first makes the later move to the bottom a real change: a Qt slider
        // signals nothing when set to the value it already has.
        slider->slider().setValue(slider->slider().maximum());
        // Compared without tolerance. With bounds 0 and 10 and a step of 4, the last whole step
        // would store 8 and fail.
        EXPECT_EQ(stored(key), row.maximum);
        slider->slider().setValue(slider->slider().minimum());
        EXPECT_EQ(stored(key), row.minimum);
    }
    for (auto& row : SettingsRegistry::all())
        if (std::holds_alternative<SettingsRegistry::Number>(row.kind)) numbers.emplace(row.key);
    // Fails both ways: for a number row without a slider and for a slider marked with a row of
    // another kind.
    EXPECT_EQ(sliders, numbers);
}

} // namespace
