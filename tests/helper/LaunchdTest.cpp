// The launchd stand-in: a registered agent's program runs as one real process, launchctl kickstart
// starts it again once it has ended, and unregistering stops it.

#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostMainLoop.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Host/HostServiceManagement.h"

#include "RunningPrograms.h"
#include "support/WaitUntil.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pierwick;

namespace {

const std::string kBuiltBundle = PIERWICK_BUNDLE_DIR;

std::vector<int> pids(const fs::path& file) {
    std::vector<int> out;
    std::ifstream in(file);
    for (int pid; in >> pid;)
        out.push_back(pid);
    return out;
}

// A process that ends between the open of its command line and the read, as any process may while
// /proc is walked, reads as not running rather than making the stream library throw.
TEST(RunningPrograms, AProcessReapedBetweenTheOpenAndTheReadIsNotRunning) {
    const std::string marker = "pierwick-reaped-" + std::to_string(::getpid());
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", "kill -STOP $$", marker.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(test::waitUntil(
        "the child to run", [&] { return test::runsWithArgument(marker); }, 10));
    std::ifstream cmdline("/proc/" + std::to_string(child) + "/cmdline", std::ios::binary);
    ASSERT_TRUE(cmdline.is_open());
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(test::commandLineHas(cmdline, marker));
    EXPECT_FALSE(test::runsWithArgument(marker));
}

TEST(Launchd, RunsTheRegisteredAgentOnceAndStopsItOnUnregister) {
    fs::path root = fs::temp_directory_path() / ("pierwick-launchd-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path bundle = root / "Pierwick.app";
    fs::create_directories(bundle / "Contents/MacOS");
    fs::create_directories(bundle / "Contents/Library/LaunchAgents");
    fs::create_directories(bundle / "Contents/Library/LaunchServices");
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(kBuiltBundle + "/Contents/Info.plist", bundle / "Contents/Info.plist");
    // The agent's autostart entry starts it through the bundle's launchctl.
    fs::copy_file(kBuiltBundle + "/Contents/Library/LaunchServices/launchctl",
                  bundle / "Contents/Library/LaunchServices/launchctl");
    const std::string plist = "com.quillmoor.pierwick.agent.plist";
    fs::copy_file(kBuiltBundle + "/Contents/Library/LaunchAgents/" + plist,
                  bundle / "Contents/Library/LaunchAgents" / plist);
    // The agent's program is a stand-in that reports its pid and waits to be ended.
    fs::copy_file(PIERWICK_STANDIN_APP, bundle / "Contents/MacOS/PierwickHelper");
    ::setenv("PIERWICK_DEFAULTS_DIR", (root / "prefs").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::setenv("PIERWICK_STANDIN_PIDS", (root / "pids").c_str(), 1);

    host::HostBundle app((bundle / "Contents/MacOS/Pierwick").string());
    host::HostMainLoop loop;
    host::HostServiceManagement services(loop, app, (root / "prefs/LaunchServices").string(),
                                         (root / "autostart").string());
    const auto agent = platform::ServiceRef::agent(plist);
    host::HostProcesses processes;
    auto kickstart = [&](const std::string& label) {
        return processes
            .run(kBuiltBundle + "/Contents/Library/LaunchServices/launchctl",
                 {"kickstart", "gui/" + std::to_string(::getuid()) + "/" + label}, 10)
            .exitStatus;
    };

    ASSERT_EQ(services.registerService(agent), std::nullopt);
    EXPECT_EQ(services.status(agent), platform::ServiceStatus::enabled);
    ASSERT_TRUE(test::waitUntil(
        "the agent's pid", [&] { return pids(root / "pids").size() == 1; }, 10));

    int first = pids(root / "pids")[0];
    EXPECT_EQ(kickstart("com.quillmoor.pierwick.agent"), 0);
    EXPECT_EQ(kickstart("com.example.unknown"), 113);
    // launchd's start returns once the program runs and launchd holds its pid: when launchctl has
    // answered, a second instance would be running or held.
    EXPECT_EQ(test::launchdInstance(root / "prefs/LaunchServices", "com.quillmoor.pierwick.agent"), first)
        << "a running agent is not started twice";
    EXPECT_EQ(test::instancesOf(bundle / "Contents/MacOS/PierwickHelper"), std::vector<int>{first});

    ::kill(first, SIGKILL);
    ASSERT_TRUE(test::waitUntil(
        "the killed agent to end",
        [&] { return processes.resolvePath("/proc/" + std::to_string(first) + "/exe").empty(); }, 10));
    EXPECT_EQ(kickstart("com.quillmoor.pierwick.agent"), 0);
    ASSERT_TRUE(test::waitUntil(
        "the second agent's pid", [&] { return pids(root / "pids").size() == 2; }, 10));

    int second = pids(root / "pids")[1];
    EXPECT_EQ(services.unregisterService(agent), std::nullopt);
    EXPECT_TRUE(test::waitUntil(
        "the agent to stop on unregistering", [&] { return ::kill(second, 0) != 0; }, 10));
    EXPECT_EQ(kickstart("com.quillmoor.pierwick.agent"), 113);
    fs::remove_all(root);
}

} // namespace

namespace {

// The agent's bundle in `parent`, and launch services over a private registrations folder.
struct AgentBundle {
    fs::path root, bundle;
    explicit AgentBundle(const fs::path& r) : root(r), bundle(r / "shared/Pierwick.app") {
        fs::create_directories(bundle / "Contents/MacOS");
        fs::create_directories(bundle / "Contents/Library/LaunchAgents");
        fs::copy_file(kBuiltBundle + "/Contents/Info.plist", bundle / "Contents/Info.plist");
        fs::copy_file(kBuiltBundle + "/Contents/Library/LaunchAgents/com.quillmoor.pierwick.agent.plist",
                      bundle / "Contents/Library/LaunchAgents/com.quillmoor.pierwick.agent.plist");
        fs::copy_file(PIERWICK_STANDIN_APP, bundle / "Contents/MacOS/PierwickHelper");
    }
};

} // namespace

// A bundle that another user could have changed on its way: its program never runs.
TEST(Launchd, RunsNothingFromABundleOthersCouldChange) {
    if (::getuid() != 0) GTEST_SKIP() << "needs to hand a folder to another user";
    fs::path root = fs::temp_directory_path() / ("pierwick-launchd-trust-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ::setenv("PIERWICK_STANDIN_PIDS", (root / "pids").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"a folder above it writable by all",
         [](const fs::path& b) { fs::permissions(b.parent_path(), fs::perms::all); }},
        {"a folder above it of another user",
         [](const fs::path& b) { ASSERT_EQ(::chown(b.parent_path().c_str(), 65534, 65534), 0); }},
        {"the bundle of another user",
         [](const fs::path& b) { ASSERT_EQ(::chown(b.c_str(), 65534, 65534), 0); }},
        {"its program writable by all",
         [](const fs::path& b) { fs::permissions(b / "Contents/MacOS/PierwickHelper", fs::perms::all); }},
    };
    for (auto& c : cases) {
        fs::remove_all(root);
        AgentBundle agent(root);
        c.spoil(agent.bundle);
        host::HostBundle app((agent.bundle / "Contents/MacOS/Pierwick").string());
        host::HostMainLoop loop;
        host::HostServiceManagement services(loop, app, (root / "records").string(),
                                             (root / "autostart").string());
        EXPECT_EQ(services.registerService(platform::ServiceRef::agent("com.quillmoor.pierwick.agent.plist")),
                  std::nullopt);
        // Registering starts the agent before it answers: the outcome is settled here.
        EXPECT_EQ(test::instancesOf(agent.bundle / "Contents/MacOS/PierwickHelper"), std::vector<int>{})
            << c.what;
    }
    // The system's temporary folder itself (root's, sticky) is no reason to refuse.
    fs::remove_all(root);
    AgentBundle agent(root);
    host::HostBundle app((agent.bundle / "Contents/MacOS/Pierwick").string());
    host::HostMainLoop loop;
    host::HostServiceManagement services(loop, app, (root / "records").string(),
                                         (root / "autostart").string());
    const auto ref = platform::ServiceRef::agent("com.quillmoor.pierwick.agent.plist");
    ASSERT_EQ(services.registerService(ref), std::nullopt);
    EXPECT_TRUE(test::waitUntil(
        "the agent's pid", [&] { return pids(root / "pids").size() == 1; }, 10));
    EXPECT_EQ(services.unregisterService(ref), std::nullopt);
    fs::remove_all(root);
}
