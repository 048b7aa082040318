/*
 * Checks the table of settings that can be changed from outside: how text is parsed, which values
 * are accepted, what a refusal says and how a setting is described. Text takes two steps,
 * parseCLIValue() to make a Value that suits the setting and then set() to validate and store it,
 * while typed values go straight to set(). Results are read back in two forms: the raw stored
 * value, and currentValue(), which adds defaults and turns modifier masks into names. A refused
 * value leaves the store as it was.
 */
#include "Pierwick/core/SettingsRegistry.h"
#include "Pierwick/core/Preferences.h"
#include "Platform/Sim/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace pierwick;
using platform::Value;
using platform::ValueArray;

namespace {

// Each member is built on the one before it, so their order matters.
struct Registry : ::testing::Test {
    sim::MemoryDefaults store;
    UserDefaults defaults{store};
    SettingsRegistry registry{defaults};

    // Folds the optional error into one text, "ok" when there is none, so a table row can hold
    // either outcome.
    std::string set(const std::string& key, const Value& v) {
        auto e = registry.set(key, v);
        return e ? e->description() : "ok";
    }
    Value stored(const std::string& key) { return defaults.storedObject(key).value_or(Value()); }
    // The lookup result is dereferenced unchecked, so the key must be a known setting; cli() needs
    // the same.
    Value current(const std::string& key) { return registry.currentValue(*SettingsRegistry::setting(key)); }
    // What the command line hands to set() for `text`.
    Value cli(const std::string& key, const std::string& text) {
        return SettingsRegistry::parseCLIValue(text, *SettingsRegistry::setting(key));
    }
};

TEST_F(Registry, NumberParsingAndRanges) {
    // Both ends of a range are allowed, as 0 and 1 show for hoverDelay. "nan" parses as a number
    // and has to fail the range: it compares false with both limits, so a check for "below or
    // above" alone would let it pass. The whole text must be the number, so a leading space or a
    // trailing unit is refused.
    struct Case {
        std::string key, text, result;
    } cases[] = {
        {"hoverDelay", "1", "ok"},
        {"hoverDelay", "0", "ok"},
        {"hoverDelay", "0.25", "ok"},
        {"hoverDelay", "1.5", "hoverDelay: must be between 0 and 1"},
        {"hoverDelay", "nan", "hoverDelay: must be between 0 and 1"},
        {"hoverDelay", "-0.1", "hoverDelay: must be between 0 and 1"},
        {"hoverDelay", " 0.5", "hoverDelay: expected a number"},
        {"hoverDelay", "0.5s", "hoverDelay: expected a number"},
        {"hoverDelay", "", "hoverDelay: expected a number"},
        {"thumbnailWidth", "400", "thumbnailWidth: must be between 140 and 360"},
        {"snapEdgeThreshold", "1", "snapEdgeThreshold: must be between 2 and 30"},
        {"menuBarAutoRehideSeconds", "61", "menuBarAutoRehideSeconds: must be between 0 and 60"},
        {"menuBarAutoRehideSeconds", "1e1", "ok"},
    };
    for (auto& c : cases)
        EXPECT_EQ(set(c.key, cli(c.key, c.text)), c.result) << c.key << "=" << c.text;
    // 0.25 is the last hoverDelay row that was accepted; the refusals after it did not replace it.
    EXPECT_EQ(stored("hoverDelay"), Value(0.25));
    // "1e1" is ten, and is still stored as a real although it is a whole number.
    EXPECT_TRUE(stored("menuBarAutoRehideSeconds").isReal());
    // Values that are not text: numbers pass, a flag does not.
    EXPECT_EQ(set("hoverDelay", Value(std::int64_t{1})), "ok");
    // UserDefaults would read a stored true as 1.0, so the flag has to be turned down before it is
    // stored.
    EXPECT_EQ(set("hoverDelay", Value(true)), "hoverDelay: expected a number");
}

TEST_F(Registry, BoolParsing) {
    // An empty optional marks a text that must be refused. Case does not matter, but spaces are
    // not trimmed.
    struct Case {
        std::string text;
        std::optional<bool> value;
    } cases[] = {{"YES", true},      {"Off", false},        {"on", true},  {"1", true},
                 {"0", false},       {"TRUE", true},        {"no", false}, {"2", std::nullopt},
                 {"", std::nullopt}, {" yes", std::nullopt}};
    for (auto& c : cases) {
        std::string expect = c.value ? "ok" : "previewsEnabled: expected true or false";
        EXPECT_EQ(set("previewsEnabled", cli("previewsEnabled", c.text)), expect) << c.text;
        if (c.value) {
            EXPECT_EQ(stored("previewsEnabled"), Value(*c.value)) << c.text;
        }
    }
    // A number that is not zero counts as true here, although the text "2" is refused above.
    EXPECT_EQ(SettingsRegistry::parseBool(Value(2.0)), true);
    EXPECT_EQ(SettingsRegistry::parseBool(Value(ValueArray{})), std::nullopt);
}

TEST_F(Registry, ChoicesAreExact) {
    EXPECT_EQ(set("middleClickAction", Value("quit")), "ok");
    EXPECT_EQ(stored("middleClickAction"), Value("quit"));
    EXPECT_EQ(
        set("middleClickAction", Value("Quit")),
        "middleClickAction: must be one of none, newWindow, appExpose, hide, hideOthers, minimizeAll, quit");
    EXPECT_EQ(set("appIcon", Value("../x")), "appIcon: must be one of rise, crest, frame, tiles");
    EXPECT_EQ(set("accentColor", Value("graphite")), "ok");
    // A value that is not text gets the same message as an unknown name.
    EXPECT_EQ(set("accentColor", Value(std::int64_t{3})),
              "accentColor: must be one of system, blue, purple, pink, red, orange, yellow, green, graphite");
}

TEST_F(Registry, ModifierNames) {
    // Empty pieces between commas are dropped before trimming, so "control,,option" gives 6, while
    // the lone space in "control, ,option" is trimmed to an empty name and refused. Trimming takes
    // spaces, tabs and no-break spaces but not a newline.
    struct Case {
        std::string text;
        std::string result;
        std::int64_t mask;
    } cases[] = {
        {"Command, shift", "ok", 9},
        {"control,,option", "ok", 6},
        {"", "ok", 0},
        {"CONTROL,\toption\u00a0", "ok", 6},
        {"fn", "dragModifiers: unknown modifier fn; use control, option, shift or command", -1},
        {"control, ,option", "dragModifiers: unknown modifier ; use control, option, shift or command", -1},
        {"control\n", "dragModifiers: unknown modifier control\n; use control, option, shift or command", -1},
    };
    for (auto& c : cases) {
        // Plants a mask that no row produces, so a refused text must leave -1 in place and an
        // empty text must really write 0.
        defaults.set("dragModifiers", Value(std::int64_t{-1}));
        EXPECT_EQ(set("dragModifiers", cli("dragModifiers", c.text)), c.result) << c.text;
        EXPECT_EQ(stored("dragModifiers"), Value(c.mask)) << c.text;
    }
    // Reading back lists the names in the fixed order; other bits are ignored.
    struct Read {
        // 16 lies outside the four known bits and gives no names. The text "6" is not converted to
        // a number and gives an empty list too.
        Value stored;
        ValueArray names;
    } reads[] = {{Value(std::int64_t{6}), {"control", "option"}},
                 {Value(std::int64_t{15}), {"control", "option", "shift", "command"}},
                 {Value(std::int64_t{16}), {}},
                 {Value("6"), {}}};
    for (auto& r : reads) {
        defaults.set("snapArrowModifiers", r.stored);
        EXPECT_EQ(current("snapArrowModifiers"), Value(r.names));
    }
}

TEST_F(Registry, CurrentValuesFallBackToBuiltInDefaults) {
    // appIcon has no built-in default, so there is nothing to fall back to.
    EXPECT_EQ(current("appIcon"), Value());
    EXPECT_EQ(current("accentColor"), Value("system"));
    EXPECT_EQ(current("snapArrowModifiers"), Value(ValueArray{"control", "option"}));
    EXPECT_EQ(current("thumbnailWidth"), Value(220.0));
    // Reading does not validate: a stored value of the wrong type is handed back as it is.
    defaults.set("hoverDelay", Value("junk"));
    EXPECT_EQ(current("hoverDelay"), Value("junk"));
}

TEST_F(Registry, DescribeCarriesKindDetails) {
    auto number = registry.describe(*SettingsRegistry::setting("hoverDelay"));
    EXPECT_EQ(number["type"], Value("number"));
    EXPECT_EQ(number["range"], Value(ValueArray{0.0, 1.0}));
    auto mods = registry.describe(*SettingsRegistry::setting("dragModifiers"));
    EXPECT_EQ(mods["type"], Value("array of strings"));
    EXPECT_EQ(mods["options"], Value(ValueArray{"control", "option", "shift", "command"}));
    auto flag = registry.describe(*SettingsRegistry::setting("previewsEnabled"));
    EXPECT_EQ(flag["type"], Value("boolean"));
    // Uses count() because operator[] would add the missing entry it is asked about.
    EXPECT_EQ(flag.count("options") + flag.count("range"), 0u);
    EXPECT_EQ(registry.describe(*SettingsRegistry::setting("appIcon"))["type"], Value("string"));
    EXPECT_EQ(registry.describeAll().size(), SettingsRegistry::all().size());
}

TEST_F(Registry, IconRuleKeepsOneIconShowing) {
    // Nothing stored: hiding the menu-bar icon brings it back.
    EXPECT_EQ(set("showsMenuBarIcon", Value(false)), "ok");
    // set() reports ok although the stored value is now the opposite of the one asked for.
    EXPECT_EQ(stored("showsMenuBarIcon"), Value(true));
    // Dock icon first, then the menu-bar icon off: Dock only.
    EXPECT_EQ(set("showsDockIcon", Value(true)), "ok");
    EXPECT_EQ(set("showsMenuBarIcon", Value(false)), "ok");
    EXPECT_EQ(stored("showsMenuBarIcon"), Value(false));
    // Dock icon off again while the menu-bar icon is stored off: the menu-bar icon comes back.
    EXPECT_EQ(set("showsDockIcon", Value(false)), "ok");
    EXPECT_EQ(stored("showsMenuBarIcon"), Value(true));
    // Other keys never touch it.
    defaults.set("showsMenuBarIcon", Value(false));
    EXPECT_EQ(set("hoverDelay", Value(0.2)), "ok");
    // Both icons are off at this point, yet saving hoverDelay does not repair it; the rule runs
    // only for the two icon keys.
    EXPECT_EQ(stored("showsMenuBarIcon"), Value(false));
}

TEST_F(Registry, UnknownKeyAndFailedValidationWriteNothing) {
    EXPECT_EQ(set("nope", Value(1)), "There's no setting called nope. Run pierwick settings for the list.");
    // The count must not move for the two values below: 9 is above the limit of 1, and fn is not a
    // modifier name.
    int writes = store.writeCount(UserDefaults::kAppDomain);
    set("hoverDelay", Value("9"));
    set("dragModifiers", Value("control,fn"));
    EXPECT_EQ(store.writeCount(UserDefaults::kAppDomain), writes);
}

} // namespace
