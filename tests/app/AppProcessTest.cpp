// The app as real processes on the session bus: a headless start, a second start that stands down,
// a setting changed from the command line while it runs, and a clean quit by SIGTERM.

#include "Platform/PropertyList.h"

#include "support/BuiltBundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

using test::kExecutable;
using test::slurp;

struct AppProcess : ::testing::Test {
    fs::path dir;
    pid_t app = -1;

    void SetUp() override {
        char tmpl[] = "/tmp/pierwick-app-XXXXXX";
        dir = ::mkdtemp(tmpl);
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("PIERWICK_DEFAULTS_DIR", (dir / "prefs").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        if (app > 0) {
            ::kill(app, SIGKILL);
            ::waitpid(app, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    pid_t start(const fs::path& log) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(kExecutable.c_str(), kExecutable.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    int runCli(const std::string& args, const fs::path& out) {
        std::string cmd = "'" + kExecutable.string() + "' " + args + " >'" + out.string() + "' 2>&1";
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
    std::optional<platform::ValueDict> stored() {
        auto root = platform::PropertyList::decode(slurp(dir / "prefs/com.quillmoor.pierwick.plist"));
        if (!root || !root->isDictionary()) return std::nullopt;
        return *root->asDictionary();
    }
    // Waits for another process to reach a state; fails the test after `seconds`.
    bool waitFor(double seconds, const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    std::optional<bool> dragSnapping() {
        auto s = stored();
        if (!s || !s->count("status.snapshot")) return std::nullopt;
        auto& snap = *s->at("status.snapshot").asDictionary();
        return *snap.at("activeFeatures").asDictionary()->at("dragSnapping").asBool();
    }
};

} // namespace

TEST_F(AppProcess, RunsSingleInstanceFollowsTheCommandLineAndQuitsCleanly) {
    app = start(dir / "app.log");
    ASSERT_TRUE(waitFor(15, [&] { return dragSnapping().has_value(); })) << slurp(dir / "app.log");
    auto s = stored();
    EXPECT_TRUE(*s->at("crashRecovery.running").asBool());

    ASSERT_EQ(runCli("status", dir / "status.out"), 0);
    std::string status = slurp(dir / "status.out");
    EXPECT_NE(status.find("\"running\" : true"), std::string::npos) << status;
    EXPECT_NE(status.find("\"accessibility\" : true"), std::string::npos) << status;
    EXPECT_NE(status.find("\"dragSnapping\" : true"), std::string::npos) << status;

    pid_t second = start(dir / "second.log");
    int secondStatus = 0;
    ::waitpid(second, &secondStatus, 0);
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    EXPECT_NE(slurp(dir / "second.log").find("Another Pierwick (pid " + std::to_string(app) +
                                             ") is running; standing down."),
              std::string::npos);

    // The app applies the change as soon as the notice arrives (well under a second); the wider bound
    // only absorbs a machine busy with other tests.
    auto changed = std::chrono::steady_clock::now();
    ASSERT_EQ(runCli("set snappingEnabled false", dir / "set.out"), 0);
    EXPECT_TRUE(waitFor(5.0, [&] { return dragSnapping() == false; }));
    RecordProperty("snapshotUpdateMs", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                             std::chrono::steady_clock::now() - changed)
                                                             .count()));

    ::kill(app, SIGTERM);
    int appStatus = 0;
    ::waitpid(app, &appStatus, 0);
    app = -1;
    EXPECT_TRUE(WIFEXITED(appStatus) && WEXITSTATUS(appStatus) == 0);
    EXPECT_FALSE(*stored()->at("crashRecovery.running").asBool());
}
