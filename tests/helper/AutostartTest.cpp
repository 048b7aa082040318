// The login item and the crash-recovery agent as the desktop session sees them: autostart entries
// that real readers run. GLib's reader (`gio launch`, as GNOME, Xfce and others start entries at
// login) runs them, and dex lists them, for a bundle whose path holds characters the entry's Exec
// line must quote and escape. The app's entry starts it in the background; the agent's asks the
// bundle's launchctl stand-in to start the agent.

#include "Platform/Host/AutostartEntry.h"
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
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pierwick;
using platform::ServiceRef;
using platform::ServiceStatus;

// Named, so that a unity build's one file holds these beside the launchd test's helpers.
namespace autostart_test {

const std::string kBuiltBundle = PIERWICK_BUNDLE_DIR;
const auto kAgent = ServiceRef::agent("com.quillmoor.pierwick.agent.plist");

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gone, or a zombie that its starter has yet to reap.
bool ended(int pid) {
    std::error_code ec;
    return !fs::exists("/proc/" + std::to_string(pid) + "/exe", ec);
}

bool found(const std::string& program) {
    return !host::HostProcesses().run("/bin/sh", {"-c", "command -v " + program}, 10).output.empty();
}

// A test bundle at `<root>/<location>/Pierwick.app`: the built Info.plist, agent property list and
// launchctl stand-in; the helper is the stand-in app (it reports its pid), and the app a script
// that writes how it was started.
struct Session {
    fs::path root, bundle;
    host::HostMainLoop loop;
    std::unique_ptr<host::HostBundle> app;
    std::unique_ptr<host::HostServiceManagement> services;

    explicit Session(const std::string& location) {
        root = fs::temp_directory_path() / ("pierwick-autostart-" + std::to_string(::getpid()));
        fs::remove_all(root);
        bundle = root / location / "Pierwick.app";
        fs::create_directories(bundle / "Contents/MacOS");
        fs::create_directories(bundle / "Contents/Library/LaunchAgents");
        fs::create_directories(bundle / "Contents/Library/LaunchServices");
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(kBuiltBundle + "/Contents/Info.plist", bundle / "Contents/Info.plist");
        fs::copy_file(kBuiltBundle + "/Contents/Library/LaunchAgents/com.quillmoor.pierwick.agent.plist",
                      bundle / "Contents/Library/LaunchAgents/com.quillmoor.pierwick.agent.plist");
        fs::copy_file(kBuiltBundle + "/Contents/Library/LaunchServices/launchctl",
                      bundle / "Contents/Library/LaunchServices/launchctl");
        fs::copy_file(PIERWICK_STANDIN_APP, bundle / "Contents/MacOS/PierwickHelper");
        std::ofstream(bundle / "Contents/MacOS/Pierwick")
            << "#!/bin/sh\n{ printf '[%s]' \"$0\" \"$@\"; printf '\\nbackground=%s\\n' "
               "\"$PIERWICK_OPENED_IN_BACKGROUND\"; } > \"$PIERWICK_TEST_STARTS\"\n";
        fs::permissions(bundle / "Contents/MacOS/Pierwick", fs::perms::owner_all | fs::perms::group_read |
                                                                fs::perms::group_exec | fs::perms::others_read |
                                                                fs::perms::others_exec);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "system").c_str(), 1);
        ::setenv("PIERWICK_DEFAULTS_DIR", (root / "prefs").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        ::setenv("PIERWICK_STANDIN_PIDS", (root / "pids").c_str(), 1);
        ::setenv("PIERWICK_TEST_STARTS", (root / "starts").c_str(), 1);
        app = std::make_unique<host::HostBundle>((bundle / "Contents/MacOS/Pierwick").string());
        services = std::make_unique<host::HostServiceManagement>(loop, *app, (root / "prefs/LaunchServices").string(),
                                                                 host::AutostartEntry::defaultFolder());
    }
    ~Session() {
        services->unregisterService(kAgent);
        // The stopped agent writes its clean end into the settings before it goes.
        for (int pid : agentPids()) EXPECT_TRUE(test::waitUntil("the stopped agent to end", [pid] { return ended(pid); }, 10));
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path entry(const std::string& name) const { return root / "config/autostart" / (name + ".desktop"); }
    std::vector<int> agentPids() const {
        std::vector<int> out;
        std::ifstream in(root / "pids");
        for (int pid; in >> pid;) out.push_back(pid);
        return out;
    }
    // The session starts the entry, as at login.
    platform::ChildResult launch(const fs::path& entry) const {
        return host::HostProcesses().run("/bin/sh", {"-c", "exec gio launch \"$0\"", entry.string()}, 20);
    }
    // Whether the bundle's launchctl still runs. gio launch returns once the entry's command has
    // started (its exec reported), so after it, launchctl either runs or has answered.
    bool launchctlRuns() const { return test::runsWithArgument((bundle / "Contents/Library/LaunchServices/launchctl").string()); }
    std::string dexList() const {
        return host::HostProcesses().run("/bin/sh", {"-c", "exec dex --autostart --dry-run"}, 20).output;
    }
};

TEST(Autostart, EntriesStartTheAppInTheBackgroundAndTheAgentThroughLaunchd) {
    if (!found("gio") || !found("dex")) GTEST_SKIP() << "needs gio (libglib2.0-bin) and dex";
    struct Case {
        const char* location;
        // dex 0.8.0 reads no backslash escape inside quotes and leaves %% doubled (its own self-test
        // fails on them): it is asked only about a path it can read.
        bool dexReads;
    } cases[] = {{"Applications with a space", true}, {"odd \"name\" 100% $HOME", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        Session session(c.location);
        const std::string program = (session.bundle / "Contents/MacOS/Pierwick").string();
        auto& services = *session.services;

        EXPECT_EQ(services.status(ServiceRef::mainApp()), ServiceStatus::notRegistered);
        ASSERT_EQ(services.registerService(ServiceRef::mainApp()), std::nullopt);
        EXPECT_EQ(services.status(ServiceRef::mainApp()), ServiceStatus::enabled);
        const fs::path appEntry = session.entry("com.quillmoor.pierwick");
        ASSERT_TRUE(fs::is_regular_file(appEntry));
        EXPECT_NE(slurp(appEntry).find("[Desktop Entry]\nType=Application\nName=Pierwick\nExec="), std::string::npos)
            << slurp(appEntry);
        if (c.dexReads) {
            EXPECT_NE(session.dexList().find("Executing command: env PIERWICK_OPENED_IN_BACKGROUND=1 " + program + "\n"),
                      std::string::npos)
                << session.dexList();
        }
        auto launched = session.launch(appEntry);
        EXPECT_EQ(launched.exitStatus, 0) << launched.output;
        ASSERT_TRUE(test::waitUntil("the app's start", [&] { return fs::exists(session.root / "starts"); }, 10));
        EXPECT_TRUE(test::waitUntil("the app's start in the background", [&] {
            return slurp(session.root / "starts") == "[" + program + "]\nbackground=1\n";
        }, 10))
            << slurp(session.root / "starts");

        // Crash recovery on: the agent's own entry, which starts it through launchctl, one instance.
        ASSERT_EQ(services.registerService(kAgent), std::nullopt);
        EXPECT_EQ(services.status(kAgent), ServiceStatus::enabled);
        const fs::path agentEntry = session.entry("com.quillmoor.pierwick.agent");
        ASSERT_TRUE(fs::is_regular_file(agentEntry));
        ASSERT_TRUE(test::waitUntil("the agent's start at load", [&] { return session.agentPids().size() == 1; }, 10));
        if (c.dexReads) {
            EXPECT_NE(session.dexList().find("Executing command: env " + session.bundle.string() +
                                             "/Contents/Library/LaunchServices/launchctl kickstart gui/" +
                                             std::to_string(::getuid()) + "/com.quillmoor.pierwick.agent\n"),
                      std::string::npos)
                << session.dexList();
        }
        const int first = session.agentPids()[0];
        EXPECT_EQ(session.launch(agentEntry).exitStatus, 0);
        ASSERT_TRUE(test::waitUntil("the entry's launchctl to answer", [&] { return !session.launchctlRuns(); }, 10));
        EXPECT_EQ(test::launchdInstance(session.root / "prefs/LaunchServices", "com.quillmoor.pierwick.agent"), first)
            << "a running agent is not started twice";
        EXPECT_EQ(test::instancesOf(session.bundle / "Contents/MacOS/PierwickHelper"), std::vector<int>{first});
        ::kill(first, SIGKILL);
        ASSERT_TRUE(test::waitUntil("the killed agent to end", [&] { return ended(first); }, 10));
        EXPECT_EQ(session.launch(agentEntry).exitStatus, 0);
        ASSERT_TRUE(test::waitUntil("the agent's login start", [&] { return session.agentPids().size() == 2; }, 10));

        // Off again: both entries go, the agent stops.
        const int second = session.agentPids()[1];
        EXPECT_EQ(services.unregisterService(kAgent), std::nullopt);
        EXPECT_EQ(services.unregisterService(ServiceRef::mainApp()), std::nullopt);
        EXPECT_FALSE(fs::exists(agentEntry));
        EXPECT_FALSE(fs::exists(appEntry));
        EXPECT_EQ(services.status(kAgent), ServiceStatus::notRegistered);
        EXPECT_EQ(services.status(ServiceRef::mainApp()), ServiceStatus::notRegistered);
        EXPECT_TRUE(test::waitUntil("the agent to stop", [&] { return ended(second); }, 10));
    }
}

// An entry the user switched off in the session's settings reads as off, as the session reads it;
// turning the option on again writes it afresh.
TEST(Autostart, AnEntrySwitchedOffByHandReadsAsOff) {
    // dex is asked where it reads the line as the format says (it takes "Hidden = true" for a key
    // named "Hidden " and knows nothing of GNOME's key).
    struct Case {
        const char* line;
        bool on, askDex;
    } cases[] = {{"Hidden=true", false, true},
                 {"Hidden = true", false, false},
                 {"Hidden=false", true, true},
                 {"X-GNOME-Autostart-enabled=false", false, false},
                 {"[Other Group]\nHidden=true", true, true}};
    for (const auto& service : {ServiceRef::mainApp(), kAgent})
        for (const auto& c : cases) {
            SCOPED_TRACE(service.description() + ": " + c.line);
            Session session("Applications");
            auto& services = *session.services;
            ASSERT_EQ(services.registerService(service), std::nullopt);
            const fs::path entry = services.autostartEntry(service).path();
            std::ofstream(entry, std::ios::app) << c.line << "\n";
            EXPECT_EQ(services.status(service), c.on ? ServiceStatus::enabled : ServiceStatus::notRegistered);
            if (c.askDex && found("dex")) {
                EXPECT_EQ(session.dexList().find("Executing command:") != std::string::npos, c.on) << session.dexList();
            }
            ASSERT_EQ(services.registerService(service), std::nullopt);
            EXPECT_EQ(services.status(service), ServiceStatus::enabled);
        }
}

// The Exec value, escaped for the argument and then for the string.
TEST(Autostart, ExecQuotesEveryArgumentAndEscapesForTheValue) {
    EXPECT_EQ(host::AutostartEntry::execValue({"/a b/P", "x"}), R"("/a b/P" "x")");
    EXPECT_EQ(host::AutostartEntry::execValue({R"(/q"d$e`f\g%h)"}), R"("/q\\"d\\$e\\`f\\\\g%%h")");
    EXPECT_EQ(host::AutostartEntry::execValue({"/line\nbreak"}), R"("/line\nbreak")");
}

} // namespace autostart_test
