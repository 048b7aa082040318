// The plug-in's choice of picture and its observers, against a small picture folder.

#include "PierwickDockTile/PierwickDockTilePlugIn.h"
#include "Platform/Sim/SimDock.h"
#include "support/PngPicture.h"
#include "support/SimPlatform.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

// The plug-in falls back when a picture can't be decoded, so these must be real PNGs and not just
// files with the right names.
void writePicture(const fs::path& path) {
    test::writePng(path);
}

// Members are built from top to bottom and the initializers use earlier ones, so p and root must
// stay above the rest. The plug-in is told only its own path inside the bundle and finds AppIcons
// from there; the folder is filled later, in the constructor's body.
struct PlugInFixture : ::testing::Test {
    test::SimPlatform p;
    // The process id and the test's name keep parallel runs out of each other's folder, which the
    // destructor deletes whole.
    fs::path root =
        fs::temp_directory_path() / ("pierwick-tile-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path icons = root / "Pierwick.app/Contents/Resources/AppIcons";
    platform::DockTilePlugIn::Environment environment{p.loop, p.defaults, p.notifications, p.log};
    PierwickDockTilePlugIn plugIn{
        environment, (root / "Pierwick.app/Contents/PlugIns/PierwickDockTile.docktileplugin").string()};
    sim::SimDock::Tile tile;

    PlugInFixture() {
        fs::create_directories(icons);
        // Three icons in six variants make 18 files. None belongs to "rise", which the tests use
        // as a choice that shows the app's own icon.
        for (const char* name : {"Crest", "Frame", "Tiles"})
            for (const char* suffix :
                 {"Default", "Dark", "ClearLight", "ClearDark", "TintedLight", "TintedDark"})
                writePicture(icons / (std::string(name) + "-" + suffix + ".png"));
    }
    ~PlugInFixture() override { fs::remove_all(root); }

    // The value is stored before the notice goes out, because the plug-in reads it when the notice
    // arrives; runPending delivers that notice before choose returns. nullopt removes the value.
    void choose(const std::optional<std::string>& value) {
        p.defaults.setValue("com.quillmoor.pierwick", "appIcon",
                            value ? std::optional<platform::Value>(platform::Value(*value)) : std::nullopt);
        p.notifications.post("com.quillmoor.pierwick.appIconChanged");
        p.loop.runPending();
    }
    // Writes without a notice, so the plug-in sees the new value only at its next update, from a
    // later choose or a posted theme change.
    void global(const std::string& key, const std::optional<std::string>& value) {
        p.defaults.setValue("NSGlobalDomain", key,
                            value ? std::optional<platform::Value>(platform::Value(*value)) : std::nullopt);
    }
    std::string shown() const {
        return tile.content ? fs::path(tile.content->picturePath).filename().string()
                            : std::string("(app icon)");
    }
};

TEST(DockTileVariant, SuffixFromThemeAndFallback) {
    // A theme ending in Light or Dark ignores darkFallback; with Automatic the flag picks. Regular
    // themes map to Default and Dark, and an empty or unknown theme follows the flag as
    // RegularAutomatic does.
    struct Case {
        const char* theme;
        bool darkFallback;
        const char* suffix;
    };
    const Case cases[] = {
        {"RegularAutomatic", false, "Default"},
        {"RegularAutomatic", true, "Dark"},
        {"RegularDark", false, "Dark"},
        {"RegularLight", true, "Default"},
        {"ClearLight", true, "ClearLight"},
        {"ClearDark", false, "ClearDark"},
        {"ClearAutomatic", true, "ClearDark"},
        {"TintedLight", true, "TintedLight"},
        {"TintedDark", false, "TintedDark"},
        {"TintedAutomatic", false, "TintedLight"},
        {"", true, "Dark"},
        {"Something", false, "Default"},
    };
    for (auto c : cases)
        EXPECT_EQ(PierwickDockTilePlugIn::variantSuffix(c.theme, c.darkFallback), c.suffix) << c.theme;
}

TEST_F(PlugInFixture, DrawsTheChosenPictureInTheVariantOfTheAppearance) {
    struct Case {
        // A style of "Dark" acts as the dark fallback: frame with TintedAutomatic gives
        // TintedDark, while tiles with TintedLight stays light. Stored names must match in lower
        // case, so "crest" finds the Crest files and "Crest" finds nothing.
        std::optional<std::string> appIcon, theme, style;
        std::string shown;
    };
    const Case cases[] = {
        {"tiles", "TintedLight", "Dark", "Tiles-TintedLight.png"},
        {"crest", std::nullopt, "Dark", "Crest-Dark.png"},
        {"crest", std::nullopt, std::nullopt, "Crest-Default.png"},
        {"crest", "ClearDark", std::nullopt, "Crest-ClearDark.png"},
        {"frame", "TintedAutomatic", "Dark", "Frame-TintedDark.png"},
        {"rise", "ClearDark", "Dark", "(app icon)"},
        {std::nullopt, std::nullopt, std::nullopt, "(app icon)"},
        {"Crest", std::nullopt, std::nullopt, "(app icon)"},
        {"../x", std::nullopt, std::nullopt, "(app icon)"},
        {"crest/../../../../etc/passwd", std::nullopt, std::nullopt, "(app icon)"},
    };
    plugIn.setDockTile(&tile);
    for (const auto& c : cases) {
        // Both settings go in first, since the notice sent by choose is what redraws. An absent
        // value deletes what the previous row left.
        global("AppleIconAppearanceTheme", c.theme);
        global("AppleInterfaceStyle", c.style);
        choose(c.appIcon);
        EXPECT_EQ(shown(), c.shown) << c.appIcon.value_or("(absent)");
        if (tile.content) {
            EXPECT_EQ(tile.content->width, 128);
        }
    }
}

TEST_F(PlugInFixture, UnknownChoicesLogAndDrawTheDefault) {
    // A picture that "../x" would reach if the stored text were taken as a file stem.
    writePicture(icons.parent_path() / "x-Default.png");
    plugIn.setDockTile(&tile);
    choose("crest");
    // Attaching the tile and choosing crest have logged already; without the clearing, the count
    // and positions below would be off.
    p.log.entries.clear();
    choose("../x");
    EXPECT_EQ(shown(), "(app icon)");
    ASSERT_EQ(p.log.entries.size(), 2u);
    // The error quotes the stored text as it was, while the update line after it only says
    // default.
    EXPECT_EQ(p.log.entries[0].message, "no icon for ../x in " + icons.string());
    EXPECT_EQ(p.log.entries[0].level, platform::LogLevel::Error);
    EXPECT_EQ(p.log.entries[1].message, "update choice=default image=false");
    EXPECT_EQ(p.log.entries[1].subsystem, "com.quillmoor.pierwick.docktile");
    EXPECT_EQ(p.log.entries[1].category, "tile");
}

TEST_F(PlugInFixture, AMissingVariantFallsBackToTheDefaultPicture) {
    fs::remove(icons / "Frame-ClearDark.png");
    global("AppleIconAppearanceTheme", "ClearDark");
    plugIn.setDockTile(&tile);
    choose("frame");
    EXPECT_EQ(shown(), "Frame-Default.png");
    EXPECT_TRUE(p.log.contains("update choice=Frame image=true"));
    // A variant whose chunks are right but that no decoder can draw counts as a failed load too.
    for (auto pixels : {test::PngPixels::damaged, test::PngPixels::paletteWithoutPLTE,
                        test::PngPixels::dataSplitByAChunk}) {
        test::writePng(icons / "Frame-ClearDark.png", pixels);
        choose("frame");
        EXPECT_EQ(shown(), "Frame-Default.png") << static_cast<int>(pixels);
    }

    // Neither picture: error, and the app's own icon.
    fs::remove(icons / "Frame-Default.png");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // choose makes the plug-in read it.
    std::ofstream(icons / "Frame-ClearDark.png") << "not a picture";
    choose("frame");
    EXPECT_EQ(shown(), "(app icon)");
    EXPECT_TRUE(p.log.contains("no icon for Frame in " + icons.string()));
    EXPECT_TRUE(p.log.contains("update choice=Frame image=false"));
}

TEST_F(PlugInFixture, FollowsTheThemeOnlyWhileAnIconIsChosen) {
    plugIn.setDockTile(&tile);
    choose("crest");
    EXPECT_EQ(shown(), "Crest-Default.png");
    global("AppleInterfaceStyle", "Dark");
    p.notifications.post("AppleInterfaceThemeChangedNotification");
    p.loop.runPending();
    EXPECT_EQ(shown(), "Crest-Dark.png");

    choose("rise");
    // Counted after the switch to rise, whose own draw of an empty picture name is the last one
    // expected.
    size_t draws = tile.drawn.size();
    global("AppleInterfaceStyle", std::nullopt);
    p.notifications.post("AppleInterfaceThemeChangedNotification");
    p.loop.runPending();
    EXPECT_EQ(tile.drawn.size(), draws) << "no theme observer while the default icon shows";
    // Back to the default once: further updates without a content view draw nothing.
    choose("rise");
    EXPECT_EQ(tile.drawn.size(), draws);
    EXPECT_EQ(tile.drawn.back(), "");
}

TEST_F(PlugInFixture, ObserversFollowTheTile) {
    plugIn.setDockTile(&tile);
    plugIn.setDockTile(&tile);
    // Taken after both attachments, so only draws caused by the notice count; a second observer
    // would bring the total to draws + 2.
    size_t draws = tile.drawn.size();
    p.defaults.setValue("com.quillmoor.pierwick", "appIcon", platform::Value("tiles"));
    p.notifications.post("com.quillmoor.pierwick.appIconChanged");
    p.loop.runPending();
    EXPECT_EQ(tile.drawn.size(), draws + 1) << "one observer after two setDockTile calls";

    plugIn.setDockTile(nullptr);
    EXPECT_TRUE(p.log.contains("setDockTile nil"));
    // The icon's notice is sent by choose and the theme's by hand, since either observer could
    // have outlived the detaching.
    choose("crest");
    p.notifications.post("AppleInterfaceThemeChangedNotification");
    p.loop.runPending();
    EXPECT_EQ(tile.drawn.size(), draws + 1) << "nothing observed once detached";
    plugIn.update(); // without a tile: nothing
    EXPECT_EQ(tile.drawn.size(), draws + 1);
}

} // namespace
