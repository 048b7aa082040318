// The built helper as a real process: it opens a stand-in app in a test bundle, reopens it after it is
// killed, gives up after the fourth kill within a minute, and stops after a clean quit; and it keeps
// the real app of the built bundle going the same way.

#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostMainLoop.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Host/HostServiceManagement.h"

#include "RunningPrograms.h"
#include "support/EnvironmentScope.h"
#include "support/FakeBus.h"
#include "support/JournalListener.h"
#include "support/PrivateFolders.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

const std::string kBuiltBundle = PIERWICK_BUNDLE_DIR;

// The build stamp of the built app, as the app stores it once it has registered its agent.
std::string builtStamp() {
    host::HostBundle app(kBuiltBundle + "/Contents/MacOS/Pierwick");
    return app.infoString("CFBundleVersion").value_or("0") + "-" +
           std::to_string(static_cast<long long>(app.executableModificationTime().value_or(0)));
}

struct HelperProcess : ::testing::Test {
    fs::path root =
        fs::temp_directory_path() / ("pierwick-helper-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path bundle = root / "Pierwick.app";
    fs::path logFile = root / "log";
    fs::path pidFile = root / "pids";
    pid_t helper = -1;

    HelperProcess() {
        fs::remove_all(root);
        fs::create_directories(bundle / "Contents/MacOS");
        fs::copy_file(kBuiltBundle + "/Contents/Info.plist", bundle / "Contents/Info.plist");
        fs::copy_file(kBuiltBundle + "/Contents/MacOS/PierwickHelper",
                      bundle / "Contents/MacOS/PierwickHelper");
        fs::copy_file(PIERWICK_STANDIN_APP, bundle / "Contents/MacOS/Pierwick");
        test::usePrivateFolders(root);
        ::setenv("PIERWICK_LOG_FILE", logFile.c_str(), 1);
        ::setenv("PIERWICK_STANDIN_PIDS", pidFile.c_str(), 1);
    }

    ~HelperProcess() override {
        for (int pid : appPids())
            ::kill(pid, SIGKILL);
        if (helper > 0 && ::kill(helper, SIGKILL) == 0) ::waitpid(helper, nullptr, 0);
        fs::remove_all(root);
    }

    void startHelper(const fs::path& path) {
        helper = ::fork();
        ASSERT_GE(helper, 0);
        if (helper == 0) {
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 2);
            // Argument 0 names some other place: the helper must not trust it.
            ::execl(path.c_str(), "/tmp/Elsewhere.app/Contents/MacOS/PierwickHelper", nullptr);
            ::_exit(127);
        }
    }

    std::vector<int> appPids() const {
        std::vector<int> pids;
        std::ifstream in(pidFile);
        for (int pid; in >> pid;)
            pids.push_back(pid);
        return pids;
    }
    std::string log() const {
        std::ifstream in(logFile);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The helper's exit status once it has ended; -1 when it is still running after the bound.
    int helperExitStatus(double seconds = 15) {
        int fd = static_cast<int>(::syscall(SYS_pidfd_open, helper, 0));
        if (fd < 0) return -1;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(seconds * 1000));
        ::close(fd);
        if (ready != 1) return -1;
        int status = 0;
        ::waitpid(helper, &status, 0);
        helper = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whether the helper holds a process descriptor for `pid`, that is, watches it for its exit.
    bool helperWatches(int pid) const {
        for (const auto& entry : test::entriesOf("/proc/" + std::to_string(helper) + "/fdinfo"))
            if (test::slurp(entry).find("\nPid:\t" + std::to_string(pid) + "\n") != std::string::npos)
                return true;
        return false;
    }
    // The real app of the built bundle opened by the running `helper`, killed, opened again, and quit.
    void reopensTheRealAppAfterAKillAndStopsWhenItQuits();
    // The stand-in numbered `n` (from 1), once it runs and the helper watches it; -1, the test failed
    // naming what it waited for, if that never happens.
    int appNumber(size_t n) {
        const std::string which = "stand-in " + std::to_string(n);
        auto runs = test::waitUntil(
            which + " to run", [&] { return appPids().size() >= n; }, 15);
        EXPECT_TRUE(runs);
        if (!runs) return -1;
        const int pid = appPids()[n - 1];
        auto watched = test::waitUntil(
            "the helper to watch " + which, [&] { return helperWatches(pid); }, 15);
        EXPECT_TRUE(watched);
        return watched ? pid : -1;
    }
};

TEST_F(HelperProcess, ReopensAKilledAppThreeTimesThenGivesUp) {
    startHelper(bundle / "Contents/MacOS/PierwickHelper");
    for (size_t n = 1; n <= 4; ++n) {
        int pid = appNumber(n);
        ASSERT_GT(pid, 0) << "app " << n << " never started; log:\n" << log();
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
    }
    EXPECT_EQ(helperExitStatus(), 0) << log();
    EXPECT_EQ(appPids().size(), 4u);
    const std::string text = log();
    EXPECT_NE(text.find("com.quillmoor.pierwick[helper] Pierwick stopped unexpectedly 3 times in a minute; "
                        "not reopening it again."),
              std::string::npos)
        << text;
    size_t reopens = 0;
    for (size_t at = 0;
         (at = text.find("Pierwick stopped unexpectedly; reopening it.", at)) != std::string::npos; ++at)
        ++reopens;
    EXPECT_EQ(reopens, 3u);
}

TEST_F(HelperProcess, StopsAfterACleanQuit) {
    // Started through a link from another folder, the helper still finds its own bundle.
    fs::create_directories(root / "elsewhere");
    fs::create_symlink(bundle / "Contents/MacOS/PierwickHelper", root / "elsewhere/PierwickHelper");
    startHelper(root / "elsewhere/PierwickHelper");

    int first = appNumber(1);
    ASSERT_GT(first, 0) << log();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    int second = appNumber(2);
    ASSERT_GT(second, 0) << log();
    ASSERT_EQ(::kill(second, SIGTERM), 0);

    EXPECT_EQ(helperExitStatus(), 0) << log();
    EXPECT_NE(log().find("com.quillmoor.pierwick[helper] Pierwick quit; stopping."), std::string::npos)
        << log();
    EXPECT_EQ(appPids().size(), 2u);
}

// The same with the real app from the built bundle: it is found through the marker it holds. The
// copy the helper opened again quits on SIGTERM the moment the helper watches it, its start unfinished.
// One helper does it all: it finds every copy it opens within its looks.
void HelperProcess::reopensTheRealAppAfterAKillAndStopsWhenItQuits() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    host::HostProcesses processes;
    host::HostDefaults settings((root / "prefs").string());
    auto runningApp = [&](int other) {
        int pid = -1;
        EXPECT_TRUE(test::waitUntil(
            "the helper to watch a newly opened app",
            [&] {
                auto holder = processes.markerHolder("com.quillmoor.pierwick.app");
                pid = holder && *holder != other && helperWatches(*holder) ? *holder : -1;
                return pid > 0;
            },
            15));
        return pid;
    };
    struct EndApp {
        host::HostProcesses& processes;
        ~EndApp() {
            if (auto holder = processes.markerHolder("com.quillmoor.pierwick.app")) ::kill(*holder, SIGKILL);
        }
    } endApp{processes};
    int first = runningApp(-1);
    ASSERT_GT(first, 0) << log();
    // A kill is a crash once the run is marked.
    ASSERT_TRUE(test::waitUntil(
        "the first copy to mark its run",
        [&] {
            return settings.value("com.quillmoor.pierwick", "crashRecovery.running") == platform::Value(true);
        },
        15));
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    int second = runningApp(first);
    ASSERT_GT(second, 0) << log();
    ASSERT_EQ(::kill(second, SIGTERM), 0);
    EXPECT_EQ(helperExitStatus(), 0) << log();
    EXPECT_NE(log().find("com.quillmoor.pierwick[helper] Pierwick stopped unexpectedly; reopening it."),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("com.quillmoor.pierwick[helper] Pierwick quit; stopping."), std::string::npos)
        << log();
    EXPECT_EQ(log().find("didn't open"), std::string::npos) << log();
    // Opened by the helper, the app brings back what ran without opening a window, tray or not.
    std::ifstream appLog(root / "state/Pierwick/Pierwick.log");
    const std::string appLines((std::istreambuf_iterator<char>(appLog)), {});
    EXPECT_EQ(appLines.find("opening Settings"), std::string::npos) << appLines;
}

TEST_F(HelperProcess, ReopensTheRealAppAfterAKillAndStopsWhenItQuits) {
    startHelper(kBuiltBundle + "/Contents/MacOS/PierwickHelper");
    reopensTheRealAppAfterAKillAndStopsWhenItQuits();
}

// On a session bus that never answers, with the agent registered as at a login (its registration
// starts the helper, and each start of the app kickstarts it): each copy waits for the bus only once the
// helper can find it, so the one helper watches every copy, and no start has another one started.
TEST_F(HelperProcess, OnASilentBusOneHelperReopensTheRealAppAfterAKillAndStopsWhenItQuits) {
    // The bus's socket in a folder of its own: a path under the test's folder is too long for one.
    char folder[] = "/tmp/pierwick-bus-XXXXXX";
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove_all(path); }
    } busFolder{::mkdtemp(folder)};
    test::FakeBus bus(test::FakeBus::Transport::unixSocket, busFolder.path / "bus.sock");
    test::EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    const fs::path registrations = root / "prefs/LaunchServices";
    ASSERT_TRUE(
        host::HostDefaults((root / "prefs").string())
            .setValue("com.quillmoor.pierwick", "agentRegisteredBuild", platform::Value(builtStamp())));
    host::HostBundle app(kBuiltBundle + "/Contents/MacOS/Pierwick");
    host::HostMainLoop loop;
    host::HostServiceManagement services(loop, app, registrations.string(), (root / "autostart").string());
    ASSERT_EQ(services.registerService(platform::ServiceRef::agent("com.quillmoor.pierwick.agent.plist")),
              std::nullopt);
    helper = test::launchdInstance(registrations, "com.quillmoor.pierwick.agent");
    const int opener = helper;
    reopensTheRealAppAfterAKillAndStopsWhenItQuits();
    EXPECT_EQ(test::launchdInstance(registrations, "com.quillmoor.pierwick.agent"), opener);
    const std::string said = log();
    const std::string reopening = "Pierwick stopped unexpectedly; reopening it.";
    EXPECT_EQ(said.find(reopening), said.rfind(reopening)) << said;
}

// Changes to the settings in `folder`, watched from construction: `untilTrue` sees the moment a
// setting turns true, as near as another process can tell.
class SettingsWatch {
  public:
    explicit SettingsWatch(const fs::path& folder)
        : settings_(folder.string()), changes_(::inotify_init1(IN_CLOEXEC)) {
        ::inotify_add_watch(changes_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~SettingsWatch() { ::close(changes_); }

    // Looks at `key` each time the settings file is replaced, until it is true; false after `seconds`.
    bool untilTrue(const std::string& domain, const std::string& key, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (settings_.value(domain, key) != platform::Value(true)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{changes_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
            char events[4096];
            (void)!::read(changes_, events, sizeof events);
        }
        return true;
    }

  private:
    host::HostDefaults settings_;
    int changes_;
};

// The real app opened by the helper, which watches it, with the crash-recovery agent registered as at
// a login (so the start also kickstarts it): a SIGTERM sent the moment the app marks its run
// (crashRecovery.running turns true) is a clean quit. The flag reads false afterwards, and the helper
// stops instead of opening another copy. Each start waits to mark its run, on the settings file's lock
// the test holds, until the helper watches it.
TEST_F(HelperProcess, ASigtermTheMomentTheRunIsMarkedIsACleanQuit) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string domain = "com.quillmoor.pierwick", running = "crashRecovery.running";
    const fs::path prefs = root / "prefs", registrations = prefs / "LaunchServices";
    host::HostProcesses processes;
    host::HostDefaults settings(prefs.string());
    host::HostBundle app(kBuiltBundle + "/Contents/MacOS/Pierwick");
    // The agent was registered by this build, so a start only kickstarts it.
    ASSERT_TRUE(settings.setValue(domain, "agentRegisteredBuild", platform::Value(builtStamp())));
    host::HostMainLoop loop;
    host::HostServiceManagement services(loop, app, registrations.string(), (root / "autostart").string());
    struct EndApp {
        host::HostProcesses& processes;
        ~EndApp() {
            if (auto holder = processes.markerHolder("com.quillmoor.pierwick.app")) ::kill(*holder, SIGKILL);
        }
    } endApp{processes};
    for (int round = 1; round <= 5 && !::testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int lock =
            ::open((prefs / "com.quillmoor.pierwick.plist.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        // The helper starts and opens the app.
        if (round == 1)
            ASSERT_EQ(
                services.registerService(platform::ServiceRef::agent("com.quillmoor.pierwick.agent.plist")),
                std::nullopt);
        else
            ASSERT_EQ(
                processes
                    .run(kBuiltBundle + "/Contents/Library/LaunchServices/launchctl",
                         {"kickstart", "gui/" + std::to_string(::getuid()) + "/com.quillmoor.pierwick.agent"},
                         10)
                    .exitStatus,
                0);
        helper = test::launchdInstance(registrations, "com.quillmoor.pierwick.agent");
        std::optional<int> app;
        ASSERT_TRUE(test::waitUntil(
            "the helper to watch the app it opened",
            [&] {
                return (app = processes.markerHolder("com.quillmoor.pierwick.app")) && helperWatches(*app);
            },
            15))
            << log();
        SettingsWatch watch(prefs);
        ::close(lock);
        ASSERT_TRUE(watch.untilTrue(domain, running, 15)) << log();
        ASSERT_EQ(::kill(*app, SIGTERM), 0);
        ASSERT_TRUE(test::waitUntil(
            "the helper to stop, or to reopen the app",
            [&] {
                return processes.resolvePath("/proc/" + std::to_string(helper) + "/exe").empty() ||
                       log().find("Pierwick stopped unexpectedly; reopening it.") != std::string::npos;
            },
            20))
            << log();
        EXPECT_EQ(log().find("Pierwick stopped unexpectedly"), std::string::npos) << log();
        EXPECT_EQ(settings.value(domain, running), platform::Value(false));
    }
    EXPECT_FALSE(processes.markerHolder("com.quillmoor.pierwick.app").has_value()) << "a copy came back";
}

// Started by the launch agent, the helper's standard error leads nowhere; its lines reach the journal
// with the log's subsystem and category as fields.
TEST_F(HelperProcess, ItsLinesReachTheJournalWithTheirFields) {
    test::JournalListener journal((root / "journal.socket").string());
    ASSERT_TRUE(journal.listening());
    ::setenv("PIERWICK_JOURNAL_SOCKET", (root / "journal.socket").c_str(), 1);
    ::unsetenv("PIERWICK_LOG_FILE");
    startHelper(bundle / "Contents/MacOS/PierwickHelper");
    int pid = appNumber(1);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    auto entries = journal.until("Pierwick stopped unexpectedly; reopening it.", 10);
    ASSERT_FALSE(entries.empty());
    auto& entry = entries.back();
    EXPECT_EQ(entry["MESSAGE"], "Pierwick stopped unexpectedly; reopening it.");
    EXPECT_EQ(entry["SUBSYSTEM"], "com.quillmoor.pierwick");
    EXPECT_EQ(entry["CATEGORY"], "helper");
    EXPECT_EQ(entry["SYSLOG_IDENTIFIER"], "PierwickHelper");
    EXPECT_EQ(entry["PRIORITY"], "5");
}

// Without a journal the same lines go to the helper's own log file.
TEST_F(HelperProcess, WithoutAJournalItsLinesGoToItsLogFile) {
    ::unsetenv("PIERWICK_LOG_FILE");
    startHelper(bundle / "Contents/MacOS/PierwickHelper");
    int pid = appNumber(1);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(helperExitStatus(), 0);
    std::ifstream in(root / "state/Pierwick/PierwickHelper.log");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("com.quillmoor.pierwick[helper] Pierwick quit; stopping."), std::string::npos)
        << s.str();
}

TEST_F(HelperProcess, OpensNothingFromABundleThatIsNotPierwicks) {
    std::string info;
    {
        std::ifstream in(bundle / "Contents/Info.plist");
        std::stringstream s;
        s << in.rdbuf();
        info = s.str();
    }
    auto at = info.find("com.quillmoor.pierwick");
    ASSERT_NE(at, std::string::npos);
    info.replace(at, 22, "com.example.imposter");
    std::ofstream(bundle / "Contents/Info.plist", std::ios::trunc) << info;

    startHelper(bundle / "Contents/MacOS/PierwickHelper");
    EXPECT_EQ(helperExitStatus(), 0);
    EXPECT_TRUE(appPids().empty());
    EXPECT_NE(log().find("isn't inside the Pierwick bundle"), std::string::npos) << log();
}

} // namespace
