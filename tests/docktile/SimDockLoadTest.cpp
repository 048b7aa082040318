// The built plug-in, loaded from the app bundle by the simulated Dock, follows `pierwick set appIcon`.

#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Sim/SimDock.h"
#include "support/SimPlatform.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

const std::string kBundle = PIERWICK_BUNDLE_DIR;

struct LoadedPlugIn : ::testing::Test {
    fs::path prefs = fs::temp_directory_path() / ("pierwick-dock-" + std::to_string(::getpid()));
    test::SimPlatform p;
    host::HostDefaults defaults{prefs.string()};
    sim::SimDock dock{{p.loop, defaults, p.notifications, p.log}};

    LoadedPlugIn() { ::setenv("PIERWICK_DEFAULTS_DIR", prefs.c_str(), 1); }
    ~LoadedPlugIn() override { fs::remove_all(prefs); }

    // Runs the command line of the built app, as a user would.
    void pierwick(const std::vector<std::string>& args) {
        host::HostProcesses processes;
        auto result = processes.run(kBundle + "/Contents/MacOS/Pierwick", args, 20);
        ASSERT_EQ(result.exitStatus, 0) << result.output;
    }
    // The app announces the new choice, as it does after the command line's settings change.
    void appAnnouncesIcon() {
        p.notifications.post("com.quillmoor.pierwick.appIconChanged");
        p.loop.runPending();
    }
};

TEST_F(LoadedPlugIn, DrawsTheIconChosenOnTheCommandLine) {
    ASSERT_TRUE(dock.load(kBundle + "/Contents/PlugIns/PierwickDockTile.docktileplugin")) << dock.lastError();
    dock.attach();
    EXPECT_FALSE(dock.tile.content);
    EXPECT_TRUE(p.log.contains("setDockTile tile"));

    pierwick({"set", "appIcon", "crest"});
    appAnnouncesIcon();
    ASSERT_TRUE(dock.tile.content);
    EXPECT_EQ(dock.tile.content->picturePath, kBundle + "/Contents/Resources/AppIcons/Crest-Default.png");
    EXPECT_TRUE(p.log.contains("update choice=Crest image=true"));

    pierwick({"set", "appIcon", "rise"});
    appAnnouncesIcon();
    EXPECT_FALSE(dock.tile.content);
    EXPECT_EQ(dock.tile.drawn.back(), "");

    // A value the command line would refuse, written by something else.
    pierwick({"set", "appIcon", "tiles"});
    appAnnouncesIcon();
    defaults.setValue("com.quillmoor.pierwick", "appIcon", platform::Value("../x"));
    appAnnouncesIcon();
    EXPECT_FALSE(dock.tile.content);
    EXPECT_TRUE(p.log.contains("update choice=default image=false"));

    dock.detach();
    EXPECT_TRUE(p.log.contains("setDockTile nil"));
}

TEST(SimDockLoading, RefusesWhatIsNoPlugIn) {
    test::SimPlatform p;
    sim::SimDock dock{{p.loop, p.defaults, p.notifications, p.log}};
    EXPECT_FALSE(dock.load("/nonexistent/Nothing.docktileplugin"));
    EXPECT_FALSE(dock.lastError().empty());
}

} // namespace
