// The app's menu: which rows exist by state, what choosing them does, and the menu-bar item's menu
// following changes while it is open.

#include "support/SharedModelsFixture.h"

#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/menus/MenuItems.h"

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

// One line per row: "-" a separator, "[x] " or "[ ] " an on/off item, "(note) " a disabled line,
// " (disabled)" and " ⌘<key>" after an action's title, "{symbol}" before it.
std::vector<std::string> describe(const std::vector<MenuItems::Item>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        std::string s;
        switch (item.kind) {
        case MenuItems::Kind::separator:
            s = "-";
            break;
        case MenuItems::Kind::toggle:
            s = (item.checked ? "[x] " : "[ ] ") + item.title;
            break;
        case MenuItems::Kind::note:
            // Notes are meant to be disabled. The marker appears only when one isn't, which makes
            // the row differ from its expected text.
            s = "(note) " + item.title + (item.enabled ? " (enabled!)" : "");
            break;
        case MenuItems::Kind::action:
            s = (item.symbol.empty() ? "" : "{" + item.symbol + "} ") + item.title;
            if (!item.enabled) s += " (disabled)";
            if (!item.keyEquivalent.empty()) s += " ⌘" + item.keyEquivalent;
            break;
        }
        out.push_back(s);
    }
    return out;
}

struct MenuState {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    bool trusted;
    const char* update; // the found version, or null
    // Takes effect only when configured is true, since without an update framework there is
    // nothing to set it on.
    bool canCheck;
    bool configured;
    std::vector<std::string> expected;
};

// These rows appear in every state at their default settings: four features on, hiding menu bar
// items off. Keeping them here leaves each case to list only what differs.
const std::vector<std::string> kToggles = {"[x] Dock Previews",       "[x] Window Snapping",
                                           "[x] Modifier Drag",       "[x] Dock Actions",
                                           "[ ] Hide Menu Bar Items", "-"};

// Puts the toggle block between the rows a state adds above and the ones that end the menu.
// rows({}, kEnd) gives 6 + 4 = 10 lines.
std::vector<std::string> rows(std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), kToggles.begin(), kToggles.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class MenuRowsTest : public ::testing::TestWithParam<MenuState> {};

TEST_P(MenuRowsTest, RowsFollowTheState) {
    const MenuState& s = GetParam();
    test::SharedModelsFixture f(s.configured);
    f.setTrusted(s.trusted);
    if (s.update) f.announceUpdate(s.update);
    // The fixture has no framework when it isn't configured, so the pointer is checked first.
    if (f.framework) f.framework->canCheck.set(s.canCheck);
    MenuItems items({.preferences = f.preferences(),
                     .accessibility = f.accessibility(),
                     .updater = f.updater(),
                     .openSettings = [] {},
                     .quit = [] {}});
    EXPECT_EQ(describe(items.build()), s.expected);
}

const std::vector<std::string> kEnd = {"Settings… ⌘,", "Check for Updates…", "-", "Quit Pierwick ⌘q"};
// When no check can start, the row stays in its place and is disabled, so the menu keeps its
// length.
const std::vector<std::string> kEndNoCheck = {"Settings… ⌘,", "Check for Updates… (disabled)", "-",
                                              "Quit Pierwick ⌘q"};

// The cases cover an update and a missing permission together, each alone, and neither. The update
// comes first and each block brings its own separator, so none is left over when a block is
// absent. UntrustedWithUpdate also shows that a found update is offered while a new check can't
// start. In the feed case the line break in "2.0\nbeta" turns into a space.
INSTANTIATE_TEST_SUITE_P(
    States, MenuRowsTest,
    ::testing::Values(
        MenuState{"TrustedNoUpdate", true, nullptr, true, true, rows({}, kEnd)},
        MenuState{"UntrustedWithUpdate", false, "1.2.0", false, true,
                  rows({"{arrow.down.circle} Update to Pierwick 1.2.0…", "-",
                        "{exclamationmark.triangle.fill} Allow Pierwick to Control Windows…",
                        "(note) Needed for previews, snapping, modifier-drag and Dock actions.", "-"},
                       kEndNoCheck)},
        MenuState{"UntrustedOnly", false, nullptr, true, true,
                  rows({"{exclamationmark.triangle.fill} Allow Pierwick to Control Windows…",
                        "(note) Needed for previews, snapping, modifier-drag and Dock actions.", "-"},
                       kEnd)},
        MenuState{"UpdateOnly", true, "2.0", true, true,
                  rows({"{arrow.down.circle} Update to Pierwick 2.0…", "-"}, kEnd)},
        // A version from the feed stays one plain, short line.
        MenuState{"UpdateVersionFromTheFeedIsOneLine", true, "2.0\nbeta", true, true,
                  rows({"{arrow.down.circle} Update to Pierwick 2.0 beta…", "-"}, kEnd)},
        // No update framework in the build: never an update, and no check can start.
        MenuState{"NotConfigured", true, nullptr, false, false, rows({}, kEndNoCheck)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuItemsTest, ChoosingEachItemRunsItsOperation) {
    test::SharedModelsFixture f;
    f.setTrusted(false);
    f.announceUpdate("1.2.0");
    int settings = 0, quits = 0;
    MenuItems items({.preferences = f.preferences(),
                     .accessibility = f.accessibility(),
                     .updater = f.updater(),
                     .openSettings = [&] { ++settings; },
                     .quit = [&] { ++quits; }});
    // Builds the menu anew on each call, so an item found this way shows the present state. It is
    // returned by value and outlives the list it came from.
    auto find = [&](const std::string& title) {
        for (auto& item : items.build())
            if (item.title == title) return item;
        ADD_FAILURE() << "no item " << title;
        return MenuItems::Item{};
    };

    find("Update to Pierwick 1.2.0…").action();
    find("Check for Updates…").action();
    // Both rows lead to the same framework check: the update row doesn't install anything by
    // itself, so two choices count as two checks.
    EXPECT_EQ(f.framework->checks, 2);

    // Only the increase is compared, so prompts made during setup don't matter.
    int prompts = f.sim.accessibilityTrust.prompts;
    find(MenuItems::kAllowTitle).action();
    EXPECT_EQ(f.sim.accessibilityTrust.prompts, prompts + 1);
    // The explanatory note carries no action at all, besides being disabled.
    EXPECT_FALSE(find(MenuItems::kNeededTitle).action);

    // An on/off item reads the setting when chosen and stores the opposite at once.
    auto previews = find("Dock Previews");
    previews.action();
    EXPECT_EQ(f.sim.defaults.value("com.quillmoor.pierwick", "previewsEnabled"),
              std::optional(platform::Value(false)));
    EXPECT_FALSE(find("Dock Previews").checked);
    f.preferences().previewsEnabled.set(true); // changed elsewhere after the menu was built
    // The item kept from before is chosen a second time. The setting went from true to false and
    // back to true, so it must end false; an item that merely alternated its own remembered state
    // would store true here.
    previews.action();
    EXPECT_FALSE(f.preferences().previewsEnabled.get());
    // This toggle starts off, so choosing it covers the other direction.
    find("Hide Menu Bar Items").action();
    EXPECT_TRUE(f.preferences().menuBarHiderEnabled.get());

    find("Settings…").action();
    find("Quit Pierwick").action();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);
}

TEST(MenuContentTest, FollowsChangesWhileOpenAndDrawsOncePerTurn) {
    test::SharedModelsFixture f;
    f.setTrusted(false);
    std::vector<std::vector<std::string>> shown;
    MenuContent content(MenuItems({.preferences = f.preferences(),
                                   .accessibility = f.accessibility(),
                                   .updater = f.updater(),
                                   .openSettings = [] {},
                                   .quit = [] {}}),
                        f.sim.loop, [&](const auto& items) { shown.push_back(describe(items)); });
    // The first drawing is made by the constructor, before the loop has run.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][0], "{exclamationmark.triangle.fill} Allow Pierwick to Control Windows…");

    // Trust granted and a switch changed in the same turn: one new drawing with both.
    f.setTrusted(true);
    f.preferences().snappingEnabled.set(false);
    // Changes only mark the menu as needing a drawing, which happens on the loop. Two changes
    // before this call therefore take the count from 1 to 2, not to 3.
    f.sim.loop.runPending();
    ASSERT_EQ(shown.size(), 2u);
    // With trust granted the permission rows and their separator are gone, so the toggles move up
    // to the first row.
    EXPECT_EQ(shown[1][0], "[x] Dock Previews");
    EXPECT_EQ(shown[1][1], "[ ] Window Snapping");

    f.announceUpdate("3.1");
    f.framework->canCheck.set(false);
    f.sim.loop.runPending();
    EXPECT_EQ(shown.back()[0], "{arrow.down.circle} Update to Pierwick 3.1…");
    // items() has to match what was drawn last, not the menu as first built.
    EXPECT_EQ(content.items().size(), shown.back().size());

    // Nothing read changed: nothing is drawn.
    size_t drawings = shown.size();
    // No menu row reads the hover delay, so changing it must not cause a drawing even after the
    // loop has run for five seconds.
    f.preferences().hoverDelay.set(0.5);
    f.sim.loop.advance(5);
    EXPECT_EQ(shown.size(), drawings);
}

TEST(MenuContentTest, StatusBarEntriesKeepOrderSymbolsKeysStatesAndActions) {
    test::SharedModelsFixture f;
    f.setTrusted(false);
    f.preferences().snappingEnabled.set(false);
    MenuItems items({.preferences = f.preferences(),
                     .accessibility = f.accessibility(),
                     .updater = f.updater(),
                     .openSettings = [] {},
                     .quit = [] {}});
    auto entries = MenuContent::entries(items.build());
    // Three permission rows (action, note, separator), six for the toggles and their separator,
    // and four at the end make 13. So the toggles start at index 3, Settings is at 9 and Quit at
    // 12.
    ASSERT_EQ(entries.size(), 13u);
    EXPECT_EQ(entries[0].symbol, "exclamationmark.triangle.fill");
    // An empty state marks an entry that isn't a toggle, which keeps plain actions apart from
    // toggles that are off.
    EXPECT_EQ(entries[0].state, std::nullopt);
    EXPECT_EQ(entries[1].title, MenuItems::kNeededTitle);
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_TRUE(entries[2].isSeparator());
    EXPECT_EQ(entries[3].state, std::optional(true));
    EXPECT_EQ(entries[4].state, std::optional(false)); // an off toggle is still a toggle
    EXPECT_EQ(entries[9].keyEquivalent, ",");
    EXPECT_EQ(entries[12].keyEquivalent, "q");
    // The converted entry keeps a working action: choosing Dock Previews turns the stored setting
    // from true to false.
    entries[3].action();
    EXPECT_FALSE(f.preferences().previewsEnabled.get());
}

} // namespace
