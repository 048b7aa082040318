// The accent colour's store and the application icon: applying a choice, the pictures and their cache,
// following the appearance and the icon theme, and refusing a damaged picture.

#include "Pierwick/core/PngFile.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/ui/Accent.h"
#include "support/PngPicture.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pierwick;
using platform::Value;

namespace fs = std::filesystem;

TEST(AccentStore, EveryAssignmentWritesButOnlyAChangeIsHeard) {
    test::SimPlatform sim;
    UserDefaults defaults(sim.defaults);
    for (const char* stored : {"Purple", "teal"}) {
        defaults.set("accentColor", Value(stored));
        EXPECT_EQ(Accent::storedChoice(defaults), AccentChoice::system) << stored;
    }
    defaults.set("accentColor", Value("purple"));
    Accent accent(defaults);
    EXPECT_EQ(accent.choice(), AccentChoice::purple);
    int told = 0;
    auto subscription = accent.choiceObservable().observe([&] { ++told; });
    const auto writes = [&] { return sim.defaults.writeCount("com.quillmoor.pierwick"); };
    int before = writes();
    accent.setChoice(AccentChoice::purple);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(writes(), before + 1);
    accent.setChoice(AccentChoice::graphite);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(defaults.stringForKey("accentColor"), std::optional<std::string>("graphite"));
}

namespace {

struct Icons : ::testing::Test {
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
    fs::path bundle = fs::temp_directory_path() / ("pierwick-icons-" + std::to_string(::getpid()));
    fs::path pictures = bundle / "Contents/Resources/AppIcons";

    Icons() {
        fs::remove_all(bundle);
        fs::create_directories(pictures);
        for (auto& e : fs::directory_iterator(fs::path(PIERWICK_BUNDLE_DIR) / "Contents/Resources/AppIcons"))
            fs::copy_file(e.path(), pictures / e.path().filename());
        sim.bundle.bundle_ = bundle.string();
    }
    ~Icons() override { fs::remove_all(bundle); }
    AppIcon& icon() { return services.get<AppIcon>(); }
    std::string shown() const { return fs::path(sim.workspace.iconImage).filename().string(); }
    void choose(const char* option) { services.appDefaults().set("appIcon", Value(option)); }
};

TEST_F(Icons, ApplyingShowsTheVariantOfTheThemeAndAppearanceAndTellsThePlugIn) {
    choose("crest");
    sim.defaults.setValue("NSGlobalDomain", "AppleIconAppearanceTheme", Value("ClearDark"));
    icon().apply(icon().current());
    EXPECT_EQ(shown(), "Crest-ClearDark.png");
    EXPECT_EQ(sim.notifications.posted().back(), "com.quillmoor.pierwick.appIconChanged");

    // Without a theme the appearance decides, and a change of it is followed.
    sim.defaults.setValue("NSGlobalDomain", "AppleIconAppearanceTheme", std::nullopt);
    sim.appearance.setDark(true);
    sim.loop.runPending();
    EXPECT_EQ(shown(), "Crest-Dark.png");
    sim.appearance.setDark(false);
    sim.loop.runPending();
    EXPECT_EQ(shown(), "Crest-Default.png");
    // A theme change alone is caught when the app becomes active.
    sim::SimApp self;
    self.pid = sim.processes.pid;
    self.name = "Pierwick";
    sim.desktop.addApp(self);
    sim.defaults.setValue("NSGlobalDomain", "AppleIconAppearanceTheme", Value("TintedLight"));
    sim.workspace.activateSelf();
    sim.loop.runPending();
    EXPECT_EQ(shown(), "Crest-TintedLight.png");

    // Razo is the bundle's own icon; the plug-in is told all the same.
    const auto posts = sim.notifications.posted().size();
    choose("rise");
    icon().apply(icon().current());
    EXPECT_EQ(sim.workspace.iconImage, "");
    EXPECT_EQ(sim.notifications.posted().size(), posts + 1);
}

TEST_F(Icons, PicturesAreCachedAndADamagedOneIsNeverShown) {
    const AppIcon::Variant regular{};
    ASSERT_TRUE(icon().image(AppIconOption::frame, regular));
    fs::remove(pictures / "Frame-Default.png");
    EXPECT_TRUE(icon().image(AppIconOption::frame, regular)); // loaded once, kept
    // A missing picture is looked for again each time.
    const auto tiles = pictures / "Tiles-Default.png";
    fs::rename(tiles, bundle / "away.png");
    EXPECT_FALSE(icon().image(AppIconOption::tiles, regular));
    fs::rename(bundle / "away.png", tiles);
    EXPECT_TRUE(icon().image(AppIconOption::tiles, regular));

    // A picture cut short: refused with a log line, and the Dock keeps what it shows.
    const auto crest = pictures / "Crest-Default.png";
    fs::resize_file(crest, fs::file_size(crest) / 2);
    EXPECT_FALSE(PngFile::isWhole(crest.string()));
    choose("tiles");
    icon().apply(icon().current());
    choose("crest");
    icon().apply(icon().current());
    EXPECT_EQ(shown(), "Tiles-Default.png");
    EXPECT_TRUE(sim.log.contains("Crest-Default.png is not a whole picture; not used"));
    // One damaged byte fails its checksum the same way.
    const auto dark = pictures / "Tiles-Dark.png";
    std::fstream(dark, std::ios::in | std::ios::out | std::ios::binary).seekp(40).put('\x7f');
    EXPECT_FALSE(PngFile::isWhole(dark.string()));
    EXPECT_TRUE(PngFile::isWhole(tiles.string()));

    // Right chunks and checksums, pixels that don't inflate: damaged as well, and the icon stays.
    sim.log.entries.clear();
    const auto frame = pictures / "Frame-Dark.png";
    test::writePng(frame, test::PngPixels::damaged);
    EXPECT_FALSE(PngFile::isWhole(frame.string()));
    sim.appearance.setDark(true);
    choose("frame");
    icon().apply(icon().current());
    EXPECT_EQ(shown(), "Tiles-Default.png");
    EXPECT_TRUE(sim.log.contains("Frame-Dark.png is not a whole picture; not used"));
    test::writePng(frame);
    EXPECT_TRUE(PngFile::isWhole(frame.string()));
}

} // namespace
