// The command line as a user runs it: the built executable, through a link named pierwick, against a
// settings file in a private folder, with a listener on the session bus.

#include "Platform/Host/DBusNotifications.h"
#include "Platform/PropertyList.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include "support/BuiltBundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

using test::kExecutable;
using test::slurp;

struct Result {
    int status;
    std::string out, err;
};

struct CliProcess : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/pierwick-cli-XXXXXX";
        dir = ::mkdtemp(tmpl);
        fs::create_directories(dir / "bin");
        fs::create_symlink(kExecutable, dir / "bin/pierwick");
    }
    void TearDown() override { fs::remove_all(dir); }

    Result run(const std::string& program, const std::string& args) {
        std::string cmd = "env PIERWICK_DEFAULTS_DIR='" + (dir / "prefs").string() + "' XDG_RUNTIME_DIR='" +
                          dir.string() + "' '" + program + "' " + args + " >'" + (dir / "out").string() + "' 2>'" +
                          (dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        return {WEXITSTATUS(status), slurp(dir / "out"), slurp(dir / "err")};
    }
    Result pierwick(const std::string& args) { return run((dir / "bin/pierwick").string(), args); }
    fs::path settingsFile() { return dir / "prefs/com.quillmoor.pierwick.plist"; }
};

} // namespace

TEST_F(CliProcess, SettingsListsAll28RowsInTableOrder) {
    Result r = run(kExecutable.string(), "settings");
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> keys;
    while (std::getline(lines, line))
        if (line.rfind("    ", 0) != 0) keys.push_back(line.substr(0, line.find(" = ")));
    ASSERT_EQ(keys.size(), 28u);
    EXPECT_EQ(keys[0], "showsMenuBarIcon");
    EXPECT_EQ(keys[27], "menuBarAutoRehideSeconds");
}

TEST_F(CliProcess, LinkNamedPierwickRunsFromInsideTheBundle) {
    // Through the link the bundle is only found after re-executing the resolved path.
    Result r = pierwick("status");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"version\" : \"1.0.0\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"running\" : false"), std::string::npos);
    EXPECT_EQ(pierwick("").out.substr(0, 9), "pierwick:");
}

TEST_F(CliProcess, SetWritesABinaryFileAndAnnouncesTheChange) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    sim::VirtualMainLoop loop;
    host::DBusNotifications bus(&loop);
    int heard = 0;
    ASSERT_NE(bus.observe("com.quillmoor.pierwick.settingsChanged", [&] { ++heard; }), 0u);

    Result r = pierwick("set hoverDelay 0.5 showsDockIcon true");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hoverDelay = 0.5\nshowsDockIcon = true\n");
    EXPECT_EQ(pierwick("get hoverDelay").out, "0.5\n");
    std::string bytes = slurp(settingsFile());
    EXPECT_EQ(bytes.substr(0, 8), "bplist00");
    auto root = platform::PropertyList::decode(bytes);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->find("hoverDelay")->isReal());
    if (fs::exists("/usr/bin/plistutil")) {
        Result other = run("/usr/bin/plistutil", "-i '" + settingsFile().string() + "'");
        EXPECT_NE(other.out.find("<key>hoverDelay</key>"), std::string::npos) << other.out << other.err;
    }

    // The signal crosses the bus on its own thread; wait for it, bounded.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (heard == 0 && std::chrono::steady_clock::now() < deadline) {
        loop.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(heard, 1);

    Result bad = pierwick("set hoverDelay 9");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "pierwick: hoverDelay: must be between 0 and 1\n");
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(slurp(settingsFile()), bytes);
    for (auto [args, message] : std::vector<std::pair<std::string, std::string>>{
             {"set HoverDelay 1", "unknown setting HoverDelay; see pierwick settings"},
             {"set dragModifiers fn", "dragModifiers: unknown modifier fn; use control, option, shift or command"},
             {"set scrollUpAction Quit",
              "scrollUpAction: must be one of none, newWindow, appExpose, hide, hideOthers, minimizeAll, quit"}}) {
        Result e = pierwick(args);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.err, "pierwick: " + message + "\n");
    }
    EXPECT_EQ(slurp(settingsFile()), bytes);
}
