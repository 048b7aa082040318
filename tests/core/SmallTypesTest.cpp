/*
 * Pins the exact text and number forms of the small types that other code stores, shows or hands
 * to the system. It covers modifier masks, enums kept as text, the typed readers of UserDefaults,
 * log placeholders and printed values. The tests share no state; those that need a store build
 * their own in memory.
 */
#include "Pierwick/core/AppIconChoice.h"
#include "Pierwick/core/DockAction.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/UserDefaults.h"
#include "Pierwick/core/ValueText.h"
#include "Pierwick/ui/Accent.h"
#include "Platform/Sim/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pierwick;
using platform::Value;

TEST(ModifierKeys, SymbolsAndHotKeyMask) {
    // The flags add up bit by bit: 9 gives 0x300 and 6 gives 0x1800, so 15 gives 0x1B00.
    struct Case {
        std::int64_t raw;
        std::string symbols;
        std::uint32_t carbon;
    } cases[] = {{15, "Ctrl+Alt+Shift+Super", 0x1B00},
                 {0, "", 0},
                 {9, "Shift+Super", 0x300},
                 {6, "Ctrl+Alt", 0x1800},
                 {16, "", 0}};
    for (auto& c : cases) {
        EXPECT_EQ(ModifierKeys(c.raw).symbols(), c.symbols) << c.raw;
        EXPECT_EQ(platform::rawValue(ModifierKeys(c.raw).carbonFlags()), c.carbon) << c.raw;
        // The way back yields only the four known bits, so 16 returns as 0; hence the & 15.
        EXPECT_EQ(ModifierKeys::fromCarbonFlags(platform::HotKeyModifiers{c.carbon}).rawValue, c.raw & 15)
            << c.raw;
    }
    EXPECT_EQ(ModifierKeys(6).symbolsWith("\u2190"), "Ctrl+Alt+\u2190");
    // Without modifiers there is no leading "+".
    EXPECT_EQ(ModifierKeys(0).symbolsWith("A"), "A");
}

TEST(TextEnums, ExactRawValues) {
    EXPECT_EQ(fromRaw<DockAction>("hideOthers"), DockAction::hideOthers);
    // Nothing is trimmed or case-folded, and an empty text is no case at all, not even none.
    for (std::string bad : {"HideOthers", "hide Others", " hideOthers", ""})
        EXPECT_EQ(fromRaw<DockAction>(bad), std::nullopt) << bad;
    std::vector<std::string_view> names;
    for (auto a : allCases<DockAction>())
        names.push_back(rawValue(a));
    EXPECT_EQ(names, (std::vector<std::string_view>{"none", "newWindow", "appExpose", "hide", "hideOthers",
                                                    "minimizeAll", "quit"}));
    EXPECT_EQ(Accents::displayName(AccentChoice::system), "System");
    EXPECT_EQ(Accents::displayName(AccentChoice::graphite), "Graphite");
    // Shown names are kept apart from raw names, so one cannot be made by capitalising the other.
    EXPECT_EQ(AppIcons::displayName(AppIconOption::rise), "Razo");
    EXPECT_EQ(AppIcons::displayName(AppIconOption::tiles), "Tiles");
}

TEST(StoredChoices, UnknownOrMissingFallsBack) {
    sim::MemoryDefaults memory;
    UserDefaults d(memory);
    EXPECT_EQ(Accent::storedChoice(d), AccentChoice::system);
    EXPECT_EQ(AppIcons::current(d), AppIconOption::rise);
    // Only the capital differs from a known name, which is enough to make the choice unknown.
    d.set("accentColor", Value("Blue"));
    d.set("appIcon", Value("Crest"));
    EXPECT_EQ(Accent::storedChoice(d), AccentChoice::system);
    EXPECT_EQ(AppIcons::current(d), AppIconOption::rise);
    d.set("accentColor", Value("graphite"));
    d.set("appIcon", Value("crest"));
    EXPECT_EQ(Accent::storedChoice(d), AccentChoice::graphite);
    EXPECT_EQ(AppIcons::current(d), AppIconOption::crest);
}

TEST(UserDefaults, TypedReadersConvertLikeTheSystem) {
    sim::MemoryDefaults memory;
    UserDefaults d(memory);
    d.registerDefaults({{"reg", true}, {"n", 3.0}});
    EXPECT_TRUE(d.boolForKey("reg"));
    // Registered defaults answer reads but are not stored in the application's domain.
    EXPECT_FALSE(memory.value(UserDefaults::kAppDomain, "reg"));
    // The three readers convert on their own: 0.9 is true as a flag but 0 as an integer, because
    // the fraction is cut off. "  7.5" skips its leading spaces and gives 7.5 and 7. 1e300 does
    // not fit 64 bits, so its integer is 0.
    struct Case {
        Value stored;
        bool flag;
        double real;
        std::int64_t integer;
    } cases[] = {
        {Value("YES"), true, 0, 0},     {Value("  7.5"), true, 7.5, 7},
        {Value("no"), false, 0, 0},     {Value(std::int64_t{2}), true, 2, 2},
        {Value(0.9), true, 0.9, 0},     {Value(true), true, 1, 1},
        {Value(1e300), true, 1e300, 0}, {Value(platform::ValueArray{}), false, 0, 0},
    };
    for (auto& c : cases) {
        d.set("k", c.stored);
        EXPECT_EQ(d.boolForKey("k"), c.flag);
        EXPECT_DOUBLE_EQ(d.doubleForKey("k"), c.real);
        EXPECT_EQ(d.integerForKey("k"), c.integer);
    }
    d.set("list", Value(platform::ValueArray{"a", std::int64_t{1}}));
    // One element that is not text makes the reader refuse the whole array.
    EXPECT_FALSE(d.stringArrayForKey("list"));
}

TEST(Logger, OnlyPublicPlaceholdersShowTheirValue) {
    EXPECT_EQ(Logger::format("Another Pierwick (pid %{public}d) is running; standing down.", {"42"}),
              "Another Pierwick (pid 42) is running; standing down.");
    // Arguments are used up in order by every placeholder, hidden or not, while %% takes none and
    // prints one percent sign.
    EXPECT_EQ(Logger::format("token %@ and %s, %{private}s: 100%%", {"secret", "b", "c"}),
              "token <private> and <private>, <private>: 100%");
}

TEST(ValueText, PlainAndJsonForms) {
    // A whole real keeps its ".0", which tells it from the integer 6 below.
    EXPECT_EQ(ValueText::plain(Value(220.0)), "220.0");
    EXPECT_EQ(ValueText::plain(Value(0.1)), "0.1");
    EXPECT_EQ(ValueText::plain(Value(std::int64_t{6})), "6");
    EXPECT_EQ(ValueText::plain(Value(platform::ValueArray{})), "[]");
    EXPECT_EQ(ValueText::jsonText(Value(platform::ValueDict{{"a/b", "x\"y\n"}, {"n", 1.5}})),
              "{\n  \"a/b\" : \"x\\\"y\\n\",\n  \"n\" : 1.5\n}");
    // JSON has no form for NaN, so there is no result instead of invalid text.
    EXPECT_FALSE(ValueText::json(Value(std::nan(""))));
}
