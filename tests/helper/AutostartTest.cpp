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

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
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

    // The bundle's launchctl: the built stand-in, or a script that writes how it was started.
    enum class Launchctl { standIn, recorder };

    explicit Session(const std::string& location, Launchctl launchctl = Launchctl::standIn) {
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
        if (launchctl == Launchctl::recorder)
            recorder(bundle / "Contents/Library/LaunchServices/launchctl", ".launchctl");
        else
            fs::copy_file(kBuiltBundle + "/Contents/Library/LaunchServices/launchctl",
                          bundle / "Contents/Library/LaunchServices/launchctl");
        fs::copy_file(PIERWICK_STANDIN_APP, bundle / "Contents/MacOS/PierwickHelper");
        recorder(bundle / "Contents/MacOS/Pierwick", "");
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "system").c_str(), 1);
        ::setenv("PIERWICK_DEFAULTS_DIR", (root / "prefs").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        ::setenv("PIERWICK_STANDIN_PIDS", (root / "pids").c_str(), 1);
        ::setenv("PIERWICK_TEST_STARTS", (root / "starts").c_str(), 1);
        open(bundle);
    }
    // A script that writes its $0, arguments and background mark to "$PIERWICK_TEST_STARTS<suffix>".
    static void recorder(const fs::path& program, const std::string& suffix) {
        std::ofstream(program) << "#!/bin/sh\n{ printf '[%s]' \"$0\" \"$@\"; printf '\\nbackground=%s\\n' "
                                  "\"$PIERWICK_OPENED_IN_BACKGROUND\"; } > \"$PIERWICK_TEST_STARTS" +
                                      suffix + "\"\n";
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    // This copy is the bundle at `at`.
    void open(const fs::path& at) {
        bundle = at;
        app = std::make_unique<host::HostBundle>((bundle / "Contents/MacOS/Pierwick").string());
        services = std::make_unique<host::HostServiceManagement>(
            loop, *app, (root / "prefs/LaunchServices").string(), host::AutostartEntry::defaultFolder());
    }
    ~Session() {
        services->unregisterService(kAgent);
        // The stopped agent writes its clean end into the settings before it goes.
        for (int pid : agentPids())
            EXPECT_TRUE(test::waitUntil(
                "the stopped agent to end", [pid] { return ended(pid); }, 10));
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path entry(const std::string& name) const { return root / "config/autostart" / (name + ".desktop"); }
    std::vector<int> agentPids() const {
        std::vector<int> out;
        std::ifstream in(root / "pids");
        for (int pid; in >> pid;)
            out.push_back(pid);
        return out;
    }
    // The session starts the entry, as at login.
    platform::ChildResult launch(const fs::path& entry) const {
        return host::HostProcesses().run("/bin/sh", {"-c", "exec gio launch \"$0\"", entry.string()}, 20);
    }
    // Whether the bundle's launchctl still runs. gio launch returns once the entry's command has
    // started (its exec reported), so after it, launchctl either runs or has answered.
    bool launchctlRuns() const {
        return test::runsWithArgument((bundle / "Contents/Library/LaunchServices/launchctl").string());
    }
    std::string dexList() const {
        return host::HostProcesses()
            .run("/bin/sh", {"-c", "exec dex --autostart --dry-run -e GNOME"}, 20)
            .output;
    }
    // The user units systemd's generator makes of the autostart entries; empty without the generator.
    std::vector<std::string> generatedUnits() const {
        const fs::path units = root / "units";
        fs::create_directories(units);
        host::HostProcesses().run(kGenerator, {units.string(), units.string(), units.string()}, 20);
        std::vector<std::string> out;
        for (const auto& unit : fs::directory_iterator(units))
            if (unit.path().extension() == ".service") out.push_back(unit.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static constexpr const char* kGenerator =
        "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";
};

TEST(Autostart, EntriesStartTheAppInTheBackgroundAndTheAgentThroughLaunchd) {
    if (!found("gio") || !found("dex")) GTEST_SKIP() << "needs gio (libglib2.0-bin) and dex";
    struct Case {
        const char* location;
        // dex reads no backslash escape inside quotes and leaves %% doubled (its own self-test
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
        EXPECT_NE(slurp(appEntry).find(
                      "[Desktop Entry]\nType=Application\nName=Pierwick\nTryExec=" + program + "\nExec="),
                  std::string::npos)
            << slurp(appEntry);
        if (c.dexReads) {
            EXPECT_NE(
                session.dexList().find("Executing command: /usr/bin/env PIERWICK_OPENED_IN_BACKGROUND=1 " +
                                       program + "\n"),
                std::string::npos)
                << session.dexList();
        }
        auto launched = session.launch(appEntry);
        EXPECT_EQ(launched.exitStatus, 0) << launched.output;
        ASSERT_TRUE(test::waitUntil(
            "the app's start", [&] { return fs::exists(session.root / "starts"); }, 10));
        EXPECT_TRUE(test::waitUntil(
            "the app's start in the background",
            [&] { return slurp(session.root / "starts") == "[" + program + "]\nbackground=1\n"; }, 10))
            << slurp(session.root / "starts");

        // Crash recovery on: the agent's own entry, which starts it through launchctl, one instance.
        ASSERT_EQ(services.registerService(kAgent), std::nullopt);
        EXPECT_EQ(services.status(kAgent), ServiceStatus::enabled);
        const fs::path agentEntry = session.entry("com.quillmoor.pierwick.agent");
        ASSERT_TRUE(fs::is_regular_file(agentEntry));
        ASSERT_TRUE(test::waitUntil(
            "the agent's start at load", [&] { return session.agentPids().size() == 1; }, 10));
        if (c.dexReads) {
            EXPECT_NE(session.dexList().find("Executing command: " + session.bundle.string() +
                                             "/Contents/Library/LaunchServices/launchctl kickstart gui/" +
                                             std::to_string(::getuid()) + "/com.quillmoor.pierwick.agent\n"),
                      std::string::npos)
                << session.dexList();
        }
        const int first = session.agentPids()[0];
        EXPECT_EQ(session.launch(agentEntry).exitStatus, 0);
        ASSERT_TRUE(test::waitUntil(
            "the entry's launchctl to answer", [&] { return !session.launchctlRuns(); }, 10));
        EXPECT_EQ(
            test::launchdInstance(session.root / "prefs/LaunchServices", "com.quillmoor.pierwick.agent"),
            first)
            << "a running agent is not started twice";
        EXPECT_EQ(test::instancesOf(session.bundle / "Contents/MacOS/PierwickHelper"),
                  std::vector<int>{first});
        ::kill(first, SIGKILL);
        ASSERT_TRUE(test::waitUntil(
            "the killed agent to end", [&] { return ended(first); }, 10));
        EXPECT_EQ(session.launch(agentEntry).exitStatus, 0);
        ASSERT_TRUE(test::waitUntil(
            "the agent's login start", [&] { return session.agentPids().size() == 2; }, 10));

        // Off again: both entries go, the agent stops.
        const int second = session.agentPids()[1];
        EXPECT_EQ(services.unregisterService(kAgent), std::nullopt);
        EXPECT_EQ(services.unregisterService(ServiceRef::mainApp()), std::nullopt);
        EXPECT_FALSE(fs::exists(agentEntry));
        EXPECT_FALSE(fs::exists(appEntry));
        EXPECT_EQ(services.status(kAgent), ServiceStatus::notRegistered);
        EXPECT_EQ(services.status(ServiceRef::mainApp()), ServiceStatus::notRegistered);
        EXPECT_TRUE(test::waitUntil(
            "the agent to stop", [&] { return ended(second); }, 10));
    }
}

// Every bundle path but one that is not UTF-8 makes entries that start exactly this bundle's
// program in the background, and for the agent exactly the bundle's launchctl, as GLib's reader runs
// them; systemd's generator makes a unit of each, having found their programs.
TEST(Autostart, EntriesStartThisBundleWhateverItsPath) {
    if (!found("gio")) GTEST_SKIP() << "needs gio (libglib2.0-bin)";
    const bool generator = fs::exists(Session::kGenerator);
    if (!generator) std::cerr << "systemd's autostart generator is not installed: its check is skipped\n";
    const std::string uid = std::to_string(::getuid());
    const char* locations[] = {"with space",    "dq\"uote",   "sq'uote",   "back`tick",        "dollar$HOME",
                               "sub$(touch x)", "per%cent",   "field%u",   "back\\slash",      "trailing\\",
                               "eq=ual",        "semi;colon", "new\nline", "carriage\rreturn", "tab\tbed",
                               "-leading",      "ünïcødé ✓"};
    for (const char* location : locations) {
        SCOPED_TRACE(location);
        Session session(location, Session::Launchctl::recorder);
        auto& services = *session.services;
        const std::string program = (session.bundle / "Contents/MacOS/Pierwick").string();
        const std::string launchctl = (session.bundle / "Contents/Library/LaunchServices/launchctl").string();

        ASSERT_EQ(services.registerService(ServiceRef::mainApp()), std::nullopt);
        ASSERT_EQ(services.registerService(kAgent), std::nullopt);
        EXPECT_EQ(services.status(ServiceRef::mainApp()), ServiceStatus::enabled);
        EXPECT_EQ(services.status(kAgent), ServiceStatus::enabled);
        EXPECT_EQ(session.launch(session.entry("com.quillmoor.pierwick")).exitStatus, 0);
        EXPECT_EQ(session.launch(session.entry("com.quillmoor.pierwick.agent")).exitStatus, 0);
        const fs::path started = session.root / "starts", kickstarted = session.root / "starts.launchctl";
        EXPECT_TRUE(test::waitUntil("the app's start", [&] {
            return slurp(started) == "[" + program + "]\nbackground=1\n";
        })) << slurp(started);
        EXPECT_TRUE(test::waitUntil("the launchctl start", [&] {
            return slurp(kickstarted) == "[" + launchctl + "][kickstart][gui/" + uid +
                                             "/com.quillmoor.pierwick.agent]\nbackground=\n";
        })) << slurp(kickstarted);
        // systemd 252's generator undoes the string escapes a second time ("\\s" turns into a space,
        // "\\/" is refused), so it is asked only about paths without a backslash.
        if (generator && std::string(location).find('\\') == std::string::npos) {
            EXPECT_EQ(session.generatedUnits(),
                      (std::vector<std::string>{"app-com.quillmoor.pierwick.agent@autostart.service",
                                                "app-com.quillmoor.pierwick@autostart.service"}));
        }
    }
}

TEST(Autostart, APathThatIsNotUtf8IsRefusedAndTheSwitchStaysOff) {
    Session session("bad\xff\xfe name");
    for (const auto& service : {ServiceRef::mainApp(), kAgent}) {
        SCOPED_TRACE(service.description());
        const auto error = session.services->registerService(service);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("not UTF-8"), std::string::npos) << *error;
        EXPECT_NE(error->find("bad\\xFF\\xFE name"), std::string::npos) << *error;
        EXPECT_EQ(session.services->status(service), ServiceStatus::notRegistered);
        EXPECT_FALSE(fs::exists(session.services->autostartEntry(service).path()));
    }
    EXPECT_FALSE(fs::exists(session.services->recordPath(kAgent)));
    EXPECT_TRUE(session.agentPids().empty());
}

// Hand edits to the app's entry: the switch reads on exactly when GLib's reader and the GNOME session
// would start the entry on a GNOME desktop. dex is asked too, where it reads the format the same way.
TEST(Autostart, TheSwitchFollowsTheRulesASessionStartsEntriesBy) {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string savedDesktop = desktop ? desktop : "";
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    struct Case {
        const char *name, *before, *after, *replace, *with;
        bool on;
        // False where dex decides otherwise: it reads "True" as true, keeps the space in "Hidden ",
        // knows nothing of GNOME's key and takes the first group, whatever it is, for the entry.
        bool dexAgrees = true;
    } cases[] = {
        {"hidden", "", "Hidden=true\n", "", "", false},
        {"hidden as 1", "", "Hidden=1\n", "", "", false},
        {"hidden as True, no boolean", "", "Hidden=True\n", "", "", true, false},
        {"hidden with spaces around =", "", "Hidden = true\n", "", "", false, false},
        {"not hidden", "", "Hidden=false\n", "", "", true},
        {"hidden in German only", "", "Hidden[de]=true\n", "", "", true},
        {"switched off for GNOME", "", "X-GNOME-Autostart-enabled=false\n", "", "", false, false},
        {"a key before any group", "Hidden=false\n", "", "", "", false},
        {"another group first", "[Other]\nName=x\n", "", "", "", false, false},
        {"hidden in a later group", "", "[X-Other]\nHidden=true\n", "", "", true},
        {"hidden in a repeated entry group", "", "[Desktop Entry]\nHidden=true\n", "", "", false},
        {"only on KDE", "", "OnlyShowIn=KDE;\n", "", "", false},
        {"only on Xfce and GNOME", "", "OnlyShowIn=XFCE;GNOME;\n", "", "", true},
        {"not on GNOME", "", "NotShowIn=GNOME;\n", "", "", false},
        {"TryExec gone", "", "", "TryExec=/", "TryExec=/nonexistent", false},
        {"a line that is no key", "", "garbage\n", "", "", false},
        {"CRLF line ends", "", "Hidden=true\n", "\n", "\r\n", false},
    };
    const bool dex = found("dex");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session("Applications");
        auto& services = *session.services;
        ASSERT_EQ(services.registerService(ServiceRef::mainApp()), std::nullopt);
        const fs::path entry = services.autostartEntry(ServiceRef::mainApp()).path();
        std::string text = c.before + slurp(entry) + c.after;
        for (size_t at = 0; *c.replace && (at = text.find(c.replace, at)) != std::string::npos;
             at += std::strlen(c.with))
            text.replace(at, std::strlen(c.replace), c.with);
        std::ofstream(entry, std::ios::trunc) << text;
        EXPECT_EQ(services.status(ServiceRef::mainApp()),
                  c.on ? ServiceStatus::enabled : ServiceStatus::notRegistered);
        if (dex && c.dexAgrees) {
            EXPECT_EQ(session.dexList().find("Executing command:") != std::string::npos, c.on)
                << session.dexList();
        }
        // Switching it on writes the entry afresh.
        ASSERT_EQ(services.registerService(ServiceRef::mainApp()), std::nullopt);
        EXPECT_EQ(services.status(ServiceRef::mainApp()), ServiceStatus::enabled);
    }
    if (desktop)
        ::setenv("XDG_CURRENT_DESKTOP", savedDesktop.c_str(), 1);
    else
        ::unsetenv("XDG_CURRENT_DESKTOP");
}

// After the bundle moved, the copy that starts from its new place takes over both entries, which
// started nothing any more, also one an earlier build wrote; an entry naming another copy that is
// still there stays as it is.
TEST(Autostart, EntriesOfAMovedBundleFollowTheCopyThatStarts) {
    Session session("Old place");
    const std::vector<ServiceRef> both = {ServiceRef::mainApp(), kAgent};
    for (const auto& service : both)
        ASSERT_EQ(session.services->registerService(service), std::nullopt);
    ASSERT_TRUE(test::waitUntil(
        "the agent's start at load", [&] { return session.agentPids().size() == 1; }, 10));
    const fs::path moved = session.root / "New place/Pierwick.app";
    fs::create_directories(moved.parent_path());
    fs::rename(session.bundle, moved);
    session.open(moved);
    for (const auto& service : both)
        EXPECT_EQ(session.services->status(service), ServiceStatus::notRegistered);

    EXPECT_EQ(session.services->followBundle(both).size(), 2u);
    const std::string program = (moved / "Contents/MacOS/Pierwick").string();
    for (const auto& service : both) {
        SCOPED_TRACE(service.description());
        EXPECT_EQ(session.services->status(service), ServiceStatus::enabled);
        EXPECT_NE(slurp(session.services->autostartEntry(service).path()).find("TryExec=" + moved.string()),
                  std::string::npos);
    }
    EXPECT_EQ(session.launch(session.entry("com.quillmoor.pierwick")).exitStatus, 0);
    EXPECT_TRUE(test::waitUntil("the moved app's start", [&] {
        return slurp(session.root / "starts") == "[" + program + "]\nbackground=1\n";
    }));

    // A second copy elsewhere leaves the entries to the one they name.
    const fs::path other = session.root / "Other place/Pierwick.app";
    fs::create_directories(other.parent_path());
    fs::copy(moved, other, fs::copy_options::recursive);
    const std::string before = slurp(session.entry("com.quillmoor.pierwick"));
    session.open(other);
    EXPECT_TRUE(session.services->followBundle(both).empty());
    EXPECT_EQ(slurp(session.entry("com.quillmoor.pierwick")), before);
    session.open(moved);

    // An entry as earlier builds wrote it, through env and without TryExec, that names a bundle gone.
    std::ofstream(session.entry("com.quillmoor.pierwick"), std::ios::trunc)
        << "[Desktop Entry]\nType=Application\nName=Pierwick\nExec=\"env\" "
           "\"PIERWICK_OPENED_IN_BACKGROUND=1\" \""
        << (session.root / "Old place/Pierwick.app/Contents/MacOS/Pierwick").string() << "\"\n";
    EXPECT_EQ(session.services->status(ServiceRef::mainApp()), ServiceStatus::notRegistered);
    EXPECT_EQ(session.services->followBundle({ServiceRef::mainApp()}).size(), 1u);
    EXPECT_EQ(session.services->status(ServiceRef::mainApp()), ServiceStatus::enabled);
}

// The autostart folder is used only while it is this user's own: one that others can write is
// refused and the switch stays off. A link planted at the entry's name is replaced, never written
// through, and the folders the app makes are the user's alone whatever the umask.
TEST(Autostart, OnlyAFolderOfTheUsersOwnHoldsTheEntries) {
    Session session("Applications");
    auto& services = *session.services;
    const fs::path folder = session.root / "config/autostart", secret = session.root / "private/keys";
    fs::create_directories(secret.parent_path());
    std::ofstream(secret) << "the user's own\n";

    const mode_t umask = ::umask(0);
    EXPECT_EQ(services.registerService(ServiceRef::mainApp()), std::nullopt);
    ::umask(umask);
    for (const auto& made : {session.root / "config", folder})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;

    fs::remove(session.entry("com.quillmoor.pierwick"));
    fs::create_symlink(secret, session.entry("com.quillmoor.pierwick"));
    fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
    for (const auto& service : {ServiceRef::mainApp(), kAgent}) {
        SCOPED_TRACE(service.description());
        const auto error = services.registerService(service);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("can be changed by other users"), std::string::npos) << *error;
        EXPECT_EQ(services.status(service), ServiceStatus::notRegistered);
    }
    EXPECT_TRUE(session.agentPids().empty());

    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(services.registerService(ServiceRef::mainApp()), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(session.entry("com.quillmoor.pierwick")));
    EXPECT_EQ(services.status(ServiceRef::mainApp()), ServiceStatus::enabled);
    EXPECT_EQ(slurp(secret), "the user's own\n");
}

// The Exec value, escaped for the argument and then for the string.
TEST(Autostart, ExecQuotesEveryArgumentAndEscapesForTheValue) {
    EXPECT_EQ(host::AutostartEntry::execValue({"/a b/P", "x"}), R"("/a b/P" "x")");
    EXPECT_EQ(host::AutostartEntry::execValue({R"(/q"d$e`f\g%h)"}), R"("/q\\"d\\$e\\`f\\\\g%%h")");
    EXPECT_EQ(host::AutostartEntry::execValue({"/line\nbreak"}), R"("/line\nbreak")");
}

} // namespace autostart_test
