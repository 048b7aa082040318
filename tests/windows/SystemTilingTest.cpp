/*
 * Checks the system's tiling switches as SystemTiling reports them: how odd stored values read,
 * when they are read again and what opening the settings does. The tests write to the preferences
 * domain through store, and the watching test moves time on through the scene's loop.
 */
#include "SnapScene.h"

#include "Pierwick/windows/SystemTiling.h"

namespace pierwick::test {
namespace {

struct SystemTilingTest : SnapScene {
    void store(const char* key, platform::Value v) { defaults.setValue(SystemTiling::kDomain, key, v); }
};

TEST_F(SystemTilingTest, MissingOrNonBooleanSwitchesReadAsOn) {
    // One switch is missing, one holds a number and one a string: none of these may turn a switch
    // off, only a stored boolean does.
    store(SystemTiling::kTopKey, platform::Value(std::int64_t{0}));
    store(SystemTiling::kOptionDragKey, platform::Value("NO"));
    auto& tiling = services.get<SystemTiling>();
    EXPECT_TRUE(tiling.sides.get());
    EXPECT_TRUE(tiling.top.get());
    EXPECT_TRUE(tiling.optionDrag.get());
}

TEST_F(SystemTilingTest, WatchingRefreshesEverySecondAndNotifiesOnlyRealChanges) {
    auto& tiling = services.get<SystemTiling>();
    int sides = 0, top = 0;
    auto a = tiling.sides.observe([&] { ++sides; });
    auto b = tiling.top.observe([&] { ++top; });
    tiling.startWatching();
    tiling.startWatching();
    // Watchers are counted: two starts and one stop leave one, so refreshing goes on. Of the two
    // stops further down, the second comes at zero and must not take the count to -1.
    tiling.stopWatching();
    EXPECT_TRUE(tiling.isRefreshing());
    store(SystemTiling::kSidesKey, platform::Value(false));
    loop.advance(1.0);
    EXPECT_FALSE(tiling.sides.get());
    EXPECT_EQ(sides, 1);
    EXPECT_EQ(top, 0);
    tiling.stopWatching();
    tiling.stopWatching();
    EXPECT_EQ(tiling.watchers(), 0);
    EXPECT_FALSE(tiling.isRefreshing());
    store(SystemTiling::kSidesKey, platform::Value(true));
    loop.advance(3);
    EXPECT_FALSE(tiling.sides.get()); // idle: not read again
}

TEST_F(SystemTilingTest, OpensTheDesktopSettings) {
    services.get<SystemTiling>().openSettings();
    ASSERT_EQ(workspace.openedURLs.size(), 1u);
    EXPECT_EQ(workspace.openedURLs[0], "x-apple.systempreferences:com.apple.Desktop-Settings.extension");
}

} // namespace
} // namespace pierwick::test
