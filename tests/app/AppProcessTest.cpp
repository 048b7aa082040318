// The app as real processes on the session bus: a headless start, a second start that stands down,
// a setting changed from the command line while it runs, and a clean quit by SIGTERM. Buses that
// misbehave are in AppBusProcessTest.cpp.

#include "Platform/Host/DBusNotifications.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/PropertyList.h"

#include "support/AppSandbox.h"
#include "support/Sanitized.h"

#include <gtest/gtest.h>

#include <sys/file.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

using test::kExecutable;
using test::slurp;
using test::waitUntil;

using AppProcess = test::AppSandbox;

// What a copy of the app logs once it has started.
const std::string kLaunched = "This desktop shows no status items; opening Settings.";

// A copy of the test's bundle in `dir` (its executable copied, the rest linked), so changing its
// executable changes no other test's bundle; its executable's path.
fs::path bundleOfItsOwn(const fs::path& dir) {
    const fs::path contents = dir / "bundle/Pierwick.app/Contents";
    fs::create_directories(contents / "MacOS");
    for (const auto& entry : fs::directory_iterator(test::kBundle / "Contents"))
        if (entry.path().filename() != "MacOS")
            fs::create_symlink(entry.path(), contents / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(test::kBundle / "Contents/MacOS"))
        if (entry.path().filename() != "Pierwick")
            fs::create_symlink(entry.path(), contents / "MacOS" / entry.path().filename());
    const fs::path executable = contents / "MacOS/Pierwick";
    fs::copy_file(test::kExecutable, executable);
    return executable;
}

// Waits for the copy `pid`, logging to `log`, to say it has started; fails when it ends first.
::testing::AssertionResult runsOnceStarted(pid_t pid, const fs::path& log) {
    int status = -1;
    bool ended = false;
    auto result = waitUntil(
        "the copy to start",
        [&] {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            return ended || slurp(log).find(kLaunched) != std::string::npos;
        },
        15);
    if (ended) return ::testing::AssertionFailure() << "the copy ended\n" << slurp(log);
    return result << "\n" << slurp(log);
}

} // namespace

TEST_F(AppProcess, RunsSingleInstanceFollowsTheCommandLineAndQuitsCleanly) {
    app = start(dir / "app.log");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    auto s = stored();
    EXPECT_TRUE(*s->at("crashRecovery.running").asBool());
    // A desktop without a tray shows no status item: the app's way in is its settings window.
    EXPECT_TRUE(waitUntil("the app to say it opens Settings", [&] {
        return slurp(dir / "app.log").find("This desktop shows no status items; opening Settings.") !=
               std::string::npos;
    })) << slurp(dir / "app.log");

    ASSERT_EQ(runCli("status", dir / "status.out"), 0);
    std::string status = slurp(dir / "status.out");
    EXPECT_NE(status.find("\"running\" : true"), std::string::npos) << status;
    EXPECT_NE(status.find("\"accessibility\" : true"), std::string::npos) << status;
    EXPECT_NE(status.find("\"dragSnapping\" : true"), std::string::npos) << status;

    pid_t second = start(dir / "second.log");
    int secondStatus = 0;
    ::waitpid(second, &secondStatus, 0);
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    EXPECT_NE(slurp(dir / "second.log")
                  .find("Another Pierwick (pid " + std::to_string(app) + ") is running; standing down."),
              std::string::npos);
    // It says nothing else: not even which desktop it would have used.
    EXPECT_EQ(slurp(dir / "second.log").find("window features use"), std::string::npos)
        << slurp(dir / "second.log");
    EXPECT_NE(slurp(dir / "app.log").find("window features use the simulated desktop"), std::string::npos);

    // The app applies the change as soon as the notice arrives (well under a second); the wider bound
    // only absorbs a machine busy with other tests.
    auto changed = std::chrono::steady_clock::now();
    ASSERT_EQ(runCli("set snappingEnabled false", dir / "set.out"), 0);
    EXPECT_TRUE(waitUntil("drag snapping off in the status", [&] { return dragSnapping() == false; }));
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

// The running app only reads what the command line wrote: no set is undone by its reload, whether
// the sets come one after another from one shell or from several shells at once. A switch set after
// the sets is the barrier: once the status shows it, the app has reloaded after every earlier set.
TEST_F(AppProcess, SetsFromTheCommandLineAreNeverUndoneByTheRunningApp) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    app = start(dir / "app.log");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    auto storedReal = [&](const std::string& key) {
        auto s = stored();
        return s && s->count(key) ? s->at(key).asReal().value_or(-1) : -1;
    };
    bool snapping = true;
    auto reloaded = [&]() -> ::testing::AssertionResult {
        snapping = !snapping;
        if (runCli(std::string("set snappingEnabled ") + (snapping ? "true" : "false"),
                   dir / "barrier.out") != 0)
            return ::testing::AssertionFailure() << slurp(dir / "barrier.out");
        return waitUntil(
            "the switch in the status", [&] { return dragSnapping() == snapping; }, 10);
    };
    // Two sets in a row, then a look once the app has reloaded.
    for (int round = 0; round < 12; ++round) {
        const double delay = 0.05 * (round % 10 + 1), width = 150 + round;
        ASSERT_EQ(runCli("set hoverDelay " + std::to_string(delay), dir / "a.out"), 0);
        ASSERT_EQ(runCli("set thumbnailWidth " + std::to_string(width), dir / "b.out"), 0);
        ASSERT_TRUE(reloaded()) << "round " << round;
        EXPECT_DOUBLE_EQ(storedReal("hoverDelay"), delay) << "round " << round;
        EXPECT_DOUBLE_EQ(storedReal("thumbnailWidth"), width) << "round " << round;
    }
    // Four shells at once, each on its own setting; each value is looked at once the app has reloaded.
    struct Writer {
        std::string key;
        double first, step;
    };
    const std::vector<Writer> writers = {{"hoverDelay", 0.1, 0.1},
                                         {"snapEdgeThreshold", 2, 1},
                                         {"menuBarAutoRehideSeconds", 1, 1},
                                         {"thumbnailWidth", 140, 1}};
    std::vector<int> undone(writers.size(), 0);
    for (int i = 0; i < 8; ++i) {
        auto text = [&](size_t w) { return std::to_string(writers[w].first + writers[w].step * i); };
        std::vector<std::thread> threads;
        for (size_t w = 0; w < writers.size(); ++w)
            threads.emplace_back([&, w] {
                if (runCli("set " + writers[w].key + " " + text(w),
                           dir / ("w" + std::to_string(w) + ".out")) != 0)
                    ++undone[w];
            });
        for (auto& t : threads)
            t.join();
        ASSERT_TRUE(reloaded()) << "step " << i;
        for (size_t w = 0; w < writers.size(); ++w)
            if (storedReal(writers[w].key) != std::stod(text(w))) ++undone[w];
    }
    EXPECT_EQ(undone, std::vector<int>(writers.size(), 0));
    EXPECT_TRUE(quit());
}

// Two accent colours set back to back: the app takes each from the file and never stores one again,
// so the second is never reverted to the first. A switch set after each pair is the barrier: once
// the status shows it, the app has handled every earlier notice.
TEST_F(AppProcess, BackToBackAccentColoursAreNeverRevertedByTheRunningApp) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    host::HostDefaults(dir / "prefs")
        .setValue("com.quillmoor.pierwick", "hasCompletedOnboarding", platform::Value(true));
    app = start(dir / "app.log");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    const char* colours[] = {"blue", "purple", "pink", "red", "orange", "yellow", "green", "graphite"};
    std::vector<int> lost;
    const int rounds = test::kSanitized ? 10 : 100;
    for (int round = 0; round < rounds; ++round) {
        const std::string first = colours[round % 8], second = colours[(round + 3) % 8];
        const bool snapping = round % 2 == 1;
        // The second starts the moment the first has ended.
        ASSERT_EQ(runCliInTurn({"set accentColor " + first, "set accentColor " + second}, dir / "ab.out"), 0);
        ASSERT_EQ(runCli(std::string("set snappingEnabled ") + (snapping ? "true" : "false"), dir / "c.out"),
                  0);
        ASSERT_TRUE(waitUntil(
            "the switch in the status", [&] { return dragSnapping() == snapping; }, 10))
            << "round " << round;
        if (stored()->at("accentColor") != platform::Value(second)) lost.push_back(round);
    }
    EXPECT_EQ(lost, std::vector<int>{});
    EXPECT_TRUE(quit());
}

// A start that does not get to run leaves the crash-recovery flag as it was and starts no helper
// (which would take the flag for a crash): when its run folder is refused, and when another copy
// holds the run marker.
TEST_F(AppProcess, AStartThatDoesNotRunLeavesTheFlagAndStartsNoHelper) {
    const fs::path records = dir / "prefs/LaunchServices";
    const fs::path helperPid = records / "com.quillmoor.pierwick.agent.pid";
    struct Case {
        const char* name;
        int exitStatus;
        const char* logLine;
    };
    for (const Case c : {Case{"refused run folder", 1, "Can't keep track of running copies"},
                         Case{"marker held", 0, "is running; standing down."}}) {
        SCOPED_TRACE(c.name);
        // Crash recovery is on: the agent is registered for this bundle (the record launchd's
        // stand-in keeps), and the last run ended cleanly.
        fs::create_directories(records);
        fs::permissions(dir / "prefs", fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(records, fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(records / "com.quillmoor.pierwick.agent.com.quillmoor.pierwick.agent.plist")
            << test::kBundle.string() << "\n";
        host::HostDefaults(dir / "prefs")
            .setValue("com.quillmoor.pierwick", "crashRecovery.running", platform::Value(false));
        const fs::path markers = dir / "run/pierwick";
        fs::create_directories(markers);
        int held = -1;
        if (c.exitStatus == 1) {
            fs::permissions(markers, fs::perms::all, fs::perm_options::replace); // anyone may write in it
        } else {
            fs::permissions(markers, fs::perms::owner_all, fs::perm_options::replace);
            held = ::open((markers / "com.quillmoor.pierwick.app.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                          0600);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(held, F_SETLK, &lock), 0);
        }
        const pid_t start = this->start(dir / "app.log");
        int status = -1;
        ASSERT_TRUE(waitUntil(
            "the start to end", [&] { return ::waitpid(start, &status, WNOHANG) == start; }, 15))
            << slurp(dir / "app.log");
        if (held >= 0) ::close(held);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << slurp(dir / "app.log");
        EXPECT_NE(slurp(dir / "app.log").find(c.logLine), std::string::npos) << slurp(dir / "app.log");
        EXPECT_EQ(stored()->at("crashRecovery.running"), platform::Value(false));
        int helper = 0;
        std::ifstream(helperPid) >> helper;
        EXPECT_EQ(helper, 0) << "the crash-recovery helper was started";
        if (helper > 0) ::kill(helper, SIGKILL);
        fs::remove_all(dir / "prefs");
        fs::remove_all(markers);
    }
}

// An update in place, twenty times over: each new start finds the running copy older than the
// executable (touched after it started), takes over from it, and is then the one copy running.
TEST_F(AppProcess, EveryTakeoverLeavesExactlyTheNewBuildRunning) {
    const fs::path executable = bundleOfItsOwn(dir);
    auto log = [&](int i) { return dir / ("app" + std::to_string(i) + ".log"); };
    app = start(log(0), executable);
    ASSERT_TRUE(waitUntil(
        "the first copy to start", [&] { return slurp(log(0)).find(kLaunched) != std::string::npos; }, 15))
        << slurp(log(0));
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE("takeover " + std::to_string(i));
        // Written after the running copy started.
        ASSERT_EQ(::utimensat(AT_FDCWD, executable.c_str(), nullptr, 0), 0);
        const pid_t older = app;
        app = start(log(i), executable);
        int olderStatus = -1;
        ASSERT_TRUE(runsOnceStarted(app, log(i)));
        EXPECT_NE(slurp(log(i)).find("Taking over from Pierwick pid"), std::string::npos) << slurp(log(i));
        EXPECT_EQ(slurp(log(i)).find("standing down"), std::string::npos) << slurp(log(i));
        ASSERT_TRUE(waitUntil("the older copy to end",
                              [&] { return ::waitpid(older, &olderStatus, WNOHANG) == older; }));
        EXPECT_TRUE(WIFEXITED(olderStatus) && WEXITSTATUS(olderStatus) == 0);
    }
    EXPECT_TRUE(quit());
}

// An update installed and started at once, as an installer does: the executable replaced by a new
// file, and a copy started within a tenth of a second. That copy takes over from the older one; it
// is then taken for the build it is: a second start stands down and brings it forward.
TEST_F(AppProcess, ACopyStartedRightAfterAnUpdateIsNotTakenForAnOlderBuild) {
    const fs::path executable = bundleOfItsOwn(dir);
    auto log = [&](const std::string& name) { return dir / (name + ".log"); };
    app = start(log("first"), executable);
    ASSERT_TRUE(waitUntil(
        "the first copy to start", [&] { return slurp(log("first")).find(kLaunched) != std::string::npos; },
        15))
        << slurp(log("first"));
    // A round whose copy was slower to start (a loaded machine) still checks the outcome; at least
    // one must have started within the tenth of a second that used to fool the comparison.
    int quickRounds = 0;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string updated = "updated" + std::to_string(round),
                          again = "again" + std::to_string(round);
        fs::copy_file(test::kExecutable, executable.string() + ".new");
        fs::rename(executable.string() + ".new", executable);
        const pid_t older = app;
        app = start(log(updated), executable);
        const double gap =
            std::chrono::duration<double>(std::chrono::system_clock::now() -
                                          std::chrono::file_clock::to_sys(fs::last_write_time(executable)))
                .count();
        if (gap < 0.1) ++quickRounds;
        ASSERT_TRUE(runsOnceStarted(app, log(updated)));
        int status = -1;
        EXPECT_NE(slurp(log(updated)).find("Taking over from Pierwick pid " + std::to_string(older)),
                  std::string::npos)
            << slurp(log(updated));
        ASSERT_TRUE(
            waitUntil("the older copy to end", [&] { return ::waitpid(older, &status, WNOHANG) == older; }));

        // It stands down and ends, or it takes over (and runs on until it is ended here).
        const pid_t second = start(log(again), executable);
        bool ended = false;
        ASSERT_TRUE(waitUntil(
            "the second start to end or take over",
            [&] {
                ended = ended || ::waitpid(second, &status, WNOHANG) == second;
                return ended || slurp(log(again)).find("Taking over") != std::string::npos;
            },
            15))
            << slurp(log(again));
        if (!ended) {
            ::kill(second, SIGKILL);
            ::waitpid(second, nullptr, 0);
        }
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(log(again));
        EXPECT_NE(slurp(log(again))
                      .find("Another Pierwick (pid " + std::to_string(app) + ") is running; standing down."),
                  std::string::npos)
            << slurp(log(again));
        EXPECT_EQ(slurp(log(again)).find("Taking over"), std::string::npos) << slurp(log(again));
        ASSERT_EQ(::waitpid(app, &status, WNOHANG), 0) << "the updated copy ended\n" << slurp(log(updated));
    }
    EXPECT_GT(quickRounds, 0) << "no copy started within 0.1 s of its update";
    EXPECT_TRUE(quit());
}

// A pipe at the settings path: the app reads nothing from it, says so in its log, starts, and quits.
TEST_F(AppProcess, APipeAtTheSettingsPathNeitherHangsNorStopsTheApp) {
    fs::create_directories(dir / "prefs");
    fs::permissions(dir / "prefs", fs::perms::owner_all, fs::perm_options::replace);
    const fs::path settings = dir / "prefs/com.quillmoor.pierwick.plist";
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    app = start(dir / "app.log");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    const std::string log = slurp(dir / "state/Pierwick/Pierwick.log");
    EXPECT_NE(
        log.find("the settings file " + settings.string() + " could not be read (it is not a regular file)"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("the defaults are in use"), std::string::npos) << log;
    EXPECT_TRUE(quit());
}

// A flood of settings notices is worked off a few at a time, and a quit goes ahead of whatever is left:
// after SIGTERM nothing is reloaded, and the quit's crashRecovery.running false is the file's only change.
TEST_F(AppProcess, AQuitGoesAheadOfABurstOfSettingsNotices) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    // No first-run guide, whose closing at the quit would be a change of its own.
    host::HostDefaults(dir / "prefs")
        .setValue("com.quillmoor.pierwick", "hasCompletedOnboarding", platform::Value(true));
    app = start(dir / "app.log");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    // The app holds still while the burst queues up for it and a setting changes underneath; a reload
    // would pick that change up and write a new status snapshot.
    // Stopped while holding the settings file's lock, it would keep every writer waiting: stop it
    // while the test holds the lock itself.
    {
        const int lock = ::open((dir / "prefs/com.quillmoor.pierwick.plist.lock").c_str(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        ASSERT_EQ(::kill(app, SIGSTOP), 0);
        ::close(lock);
    }
    host::DBusNotifications bus;
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(bus.post("com.quillmoor.pierwick.settingsChanged"));
    host::HostDefaults(dir / "prefs")
        .setValue("com.quillmoor.pierwick", "snappingEnabled", platform::Value(false));
    auto before = *stored();
    ::kill(app, SIGTERM);
    ::kill(app, SIGCONT);
    int status = -1;
    ASSERT_TRUE(waitUntil(
        "the app to end on SIGTERM", [&] { return ::waitpid(app, &status, WNOHANG) == app; }, 10));
    app = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    before["crashRecovery.running"] = platform::Value(false);
    auto after = *stored();
    for (auto& [key, value] : after)
        EXPECT_TRUE(before.count(key) && before.at(key) == value)
            << key << " changed: " << platform::PropertyList::encodeXml(value);
    EXPECT_EQ(after.size(), before.size());
}

// Another user's folder where the old fallback kept run markers: the app uses its own cache folder
// and starts. Shown in a private mount namespace with a /tmp of the test's own; the test's folders
// live outside /tmp for it.
TEST_F(AppProcess, AFolderSquattedByAnotherUserDoesNotKeepTheAppFromStarting) {
    if (::getuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace";
    char tmpl[] = "/var/tmp/pierwick-squat-XXXXXX";
    const fs::path own = ::mkdtemp(tmpl);
    struct Remove {
        fs::path p;
        ~Remove() { fs::remove_all(p); }
    } remove{own};
    fs::create_directories(own / "tmp/pierwick-0");
    ASSERT_EQ(::chown((own / "tmp/pierwick-0").c_str(), 65534, 65534), 0);
    ::setenv("PIERWICK_DEFAULTS_DIR", (own / "prefs").c_str(), 1);
    ::setenv("HOME", own.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (own / "state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (own / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    app = ::fork();
    if (app == 0) {
        int fd = ::open((own / "app.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const std::string script = test::mountOwnTmp(own / "tmp") + " && exec '" + kExecutable.string() + "'";
        ::execlp("unshare", "unshare", "-m", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    auto snapshot = [&] {
        auto root = platform::PropertyList::decode(slurp(own / "prefs/com.quillmoor.pierwick.plist"));
        return root && root->find("status.snapshot");
    };
    ASSERT_TRUE(waitUntil("the app's first status report", snapshot, 15)) << slurp(own / "app.log");
    EXPECT_TRUE(fs::is_directory(own / "cache/Pierwick/run")) << slurp(own / "app.log");
    EXPECT_EQ(slurp(own / "app.log").find("Another Pierwick"), std::string::npos);
    EXPECT_TRUE(quit());
}
