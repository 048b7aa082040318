// The command line as a user runs it: the built executable, through a link named pierwick, against a
// settings file in a private folder, with a listener on the session bus.

#include "Platform/Host/DBusNotifications.h"
#include "Platform/PropertyList.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include "support/BuiltBundle.h"
#include "support/Sanitized.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

using test::kExecutable;
using test::slurp;

// status holds the exit code taken out of the wait status. out is the text of the file named out
// in the test's folder, so it says nothing about output that was sent elsewhere.
struct Result {
    int status;
    std::string out, err;
};

// One private folder per test plays several parts at once: it holds the bin link, the prefs folder
// and the captured output, and it stands in for both HOME and the runtime folder. Tests that run
// the command several times see the settings left by their earlier runs.
struct CliProcess : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/pierwick-cli-XXXXXX";
        dir = ::mkdtemp(tmpl);
        fs::create_directories(dir / "bin");
        fs::create_symlink(kExecutable, dir / "bin/pierwick");
    }
    // remove_all deletes links themselves and not what they point to, so the built executable
    // outlives the bin/pierwick link.
    void TearDown() override { fs::remove_all(dir); }

    // Runs with private folders and at most 10 seconds (status 124 when that ran out); `out` is where
    // standard output goes.
    Result run(const std::string& program, const std::string& args, std::string out = {}) {
        // The target goes into the shell line as it stands, so the default path is quoted here,
        // while a caller may pass a plain word such as /dev/full.
        if (out.empty()) out = "'" + (dir / "out").string() + "'";
        // The paths are quoted, but args is spliced in raw: callers rely on the shell to split
        // "set hoverDelay 0.5" into words and to honour quotes they add themselves. Other
        // variables, DBUS_SESSION_BUS_ADDRESS among them, are inherited from the test's own
        // environment.
        std::string cmd = "env PIERWICK_DEFAULTS_DIR='" + (dir / "prefs").string() + "' XDG_RUNTIME_DIR='" +
                          dir.string() + "' HOME='" + dir.string() + "' timeout -s KILL 10 '" + program +
                          "' " + args + " >" + out + " 2>'" + (dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        return {WEXITSTATUS(status), slurp(dir / "out"), slurp(dir / "err")};
    }
    Result pierwick(const std::string& args) { return run((dir / "bin/pierwick").string(), args); }
    fs::path settingsFile() { return dir / "prefs/com.quillmoor.pierwick.plist"; }
};

// Each key line is followed by a description indented by four spaces. Skipping the indented lines
// and cutting at " = " turns "hoverDelay = 0.1" into hoverDelay. The size is asserted first
// because keys[27] would otherwise read past the end of a shorter list.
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
    // Through the link the bundle is found from the resolved executable path.
    Result r = pierwick("status");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"version\" : \"1.0.0\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"running\" : false"), std::string::npos);
    // Without arguments only the name can select the command line, so the usage text here shows
    // that the link's own name is what gets judged, even though the bundle is found through the
    // link's target.
    EXPECT_EQ(pierwick("").out.substr(0, 9), "pierwick:");
}

// The observer is registered before the command runs because a bus signal isn't kept for listeners
// that arrive later.
TEST_F(CliProcess, SetWritesABinaryFileAndAnnouncesTheChange) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    sim::VirtualMainLoop loop;
    // The loop is declared before the bus that is given its address, so it is destroyed after it.
    host::DBusNotifications bus(&loop);
    int heard = 0;
    ASSERT_NE(bus.observe("com.quillmoor.pierwick.settingsChanged", [&] { ++heard; }), 0u);

    Result r = pierwick("set hoverDelay 0.5 showsDockIcon true");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hoverDelay = 0.5\nshowsDockIcon = true\n");
    EXPECT_EQ(pierwick("get hoverDelay").out, "0.5\n");
    // These bytes are also the baseline for the refused commands further down, which must leave
    // the file identical.
    std::string bytes = slurp(settingsFile());
    // A binary property list starts with these eight characters; an XML one would start with text
    // markup.
    EXPECT_EQ(bytes.substr(0, 8), "bplist00");
    auto root = platform::PropertyList::decode(bytes);
    ASSERT_TRUE(root);
    // The argument arrives as text, and this shows that it is stored as a number.
    EXPECT_TRUE(root->find("hoverDelay")->isReal());
    // Where plistutil is installed, a second parser has to understand the file too, so an error
    // shared by the project's own encoder and decoder would not go unnoticed.
    if (fs::exists("/usr/bin/plistutil")) {
        Result other = run("/usr/bin/plistutil", "-i '" + settingsFile().string() + "'");
        EXPECT_NE(other.out.find("<key>hoverDelay</key>"), std::string::npos) << other.out << other.err;
    }

    // The signal crosses the bus on its own thread.
    EXPECT_TRUE(test::waitUntil(
        "the settings notice", [&] { return heard > 0; }, 5, [&] { loop.runPending(); }));
    // Two keys changed in one command, yet one notice is expected: the announcement belongs to the
    // command, not to each key.
    EXPECT_EQ(heard, 1);

    Result bad = pierwick("set hoverDelay 9");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "pierwick: hoverDelay: must be between 0 and 1\n");
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(slurp(settingsFile()), bytes);
    // Names and choices are matched with their case: HoverDelay and Quit are refused although
    // hoverDelay and quit exist.
    for (auto [args, message] : std::vector<std::pair<std::string, std::string>>{
             {"set HoverDelay 1", "unknown setting HoverDelay; see pierwick settings"},
             {"set dragModifiers fn",
              "dragModifiers: unknown modifier fn; use control, option, shift or command"},
             {"set scrollUpAction Quit", "scrollUpAction: must be one of none, newWindow, appExpose, hide, "
                                         "hideOthers, minimizeAll, quit"}}) {
        Result e = pierwick(args);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.err, "pierwick: " + message + "\n");
    }
    EXPECT_EQ(slurp(settingsFile()), bytes);
}

TEST_F(CliProcess, WithoutABusASetWritesAndLoadsNothingToAnnounce) {
    // No bus address, no bus socket in the runtime folder, no X session that could name one. The
    // loader's account of every library it maps goes to files named after `ld`.
    const std::string ld = (dir / "ld").string();
    // env is the program here because run() has no way to remove variables: it takes out the two
    // that could lead to a bus and adds the loader's switches, then starts the link. The loader
    // appends the process id to the output name, giving files such as ld.1234, which the loop
    // below collects by their prefix.
    Result r =
        run("/usr/bin/env", "-u DBUS_SESSION_BUS_ADDRESS -u DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT='" + ld +
                                "' '" + (dir / "bin/pierwick").string() + "' set hoverDelay 0.25");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hoverDelay = 0.25\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(pierwick("get hoverDelay").out, "0.25\n");
    std::string loads;
    for (auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("ld.", 0) == 0) loads += slurp(entry.path());
    // This is the control for the next check: without it, an empty account would also contain no
    // libdbus and the test would pass for nothing.
    ASSERT_NE(loads.find("libc.so"), std::string::npos) << "the loader kept no account";
    EXPECT_EQ(loads.find("libdbus"), std::string::npos) << loads;
}

// Two complete sets of the same six keys are written in turn by processes that die part way. After
// each round the file has to match one set entirely.
TEST_F(CliProcess, AKilledMultiKeySetLeavesAllOrNothing) {
    const std::vector<std::string> keys = {"hoverDelay",        "menuBarAutoRehideSeconds", "previewsEnabled",
                                           "snapEdgeThreshold", "snappingEnabled",          "thumbnailWidth"};
    // The sets differ in every key, so a mixture of old and new values can match neither of them.
    const std::vector<std::vector<std::string>> sets = {{"0.2", "20", "true", "10", "true", "200"},
                                                        {"0.8", "40", "false", "20", "false", "300"}};
    // What each set stores.
    auto stores = [](const std::vector<std::string>& texts) {
        // The elements are optional to compare directly with what is read back, where a missing
        // key becomes nullopt. Numbers are expected as doubles, "20" as 20.0.
        std::vector<std::optional<platform::Value>> out;
        for (auto& t : texts)
            out.push_back(t == "true" || t == "false" ? platform::Value(t == "true")
                                                      : platform::Value(std::stod(t)));
        return out;
    };
    const std::string prefs = (dir / "prefs").string(), runtime = dir.string();
    int killed = 0;
    const int rounds = test::kSanitized ? 25 : 150;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> args = {kExecutable.string(), "set"};
        for (size_t k = 0; k < keys.size(); ++k) {
            args.push_back(keys[k]);
            // Even rounds write the first set and odd rounds the second, so neighbouring rounds
            // never ask for the same values.
            args.push_back(sets[round % 2][k]);
        }
        pid_t pid = ::fork();
        if (pid == 0) {
            // The command dies (SIGXFSZ) once it has written this much to a file: at another point of
            // its writes each round (the whole file is about 200 bytes), with no time taken into account.
            const rlimit noCore{0, 0};
            // The limit runs from 1 to 300 bytes: rounds 0 to 4 get 1, 98, 195, 292 and 89. As 97
            // and 300 share no factor, no limit repeats within 150 rounds. Limits above the file's
            // size let some writes finish. Core files are turned off because SIGXFSZ would
            // otherwise leave one.
            const rlim_t bytes = 1 + (round * 97) % 300;
            const rlimit size{bytes, bytes};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setrlimit(RLIMIT_FSIZE, &size);
            ::setenv("PIERWICK_DEFAULTS_DIR", prefs.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            // execv takes a null-terminated array of writable pointers. They point into args,
            // which stays alive until the new program replaces this one.
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            // Output is discarded so that it doesn't mix with the test's own; the size limit
            // doesn't apply to a device. If execv fails, _exit leaves the child without running
            // the test program's exit handlers.
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child has been waited for by now, so nobody is writing when the file is read below.
        killed += WIFSIGNALED(status);

        auto root = platform::PropertyList::decode(slurp(settingsFile()));
        if (!root) continue; // nothing written yet
        std::vector<std::optional<platform::Value>> stored;
        // A key that is absent is recorded as nullopt, which equals no expected value, so a file
        // with only some of the keys fails as well.
        for (auto& key : keys) {
            auto* v = root->find(key);
            stored.push_back(v ? std::optional<platform::Value>(*v) : std::nullopt);
        }
        EXPECT_TRUE(stored == stores(sets[0]) || stored == stores(sets[1])) << "round " << round;
    }
    // If no round was cut off, the loop has shown nothing about killed writers.
    EXPECT_GT(killed, 0);
    // Nothing a killed writer left behind survives the next write.
    ASSERT_EQ(pierwick("set hoverDelay 0.5").status, 0);
    // Every remaining name must begin with the settings file's name, so a leftover under another
    // name fails here.
    for (auto& e : fs::directory_iterator(dir / "prefs"))
        EXPECT_EQ(e.path().filename().string().rfind("com.quillmoor.pierwick.plist", 0), 0u) << e.path();
}

TEST_F(CliProcess, APipeOrADeviceAtTheSettingsPathIsReportedNeverWaitedOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build reserves more address space than the memory limit of this test allows";
#endif
    fs::create_directories(dir / "prefs");
    fs::permissions(dir / "prefs", fs::perms::owner_all, fs::perm_options::replace);
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a
    // careless read would hang on one and grow without limit on the other. ulimit -v counts
    // kibibytes, which makes the limit a little under 4 GiB.
    for (const char* what : {"pipe", "device"}) {
        if (std::string(what) == "pipe")
            ASSERT_EQ(::mkfifo(settingsFile().c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", settingsFile());
        // Bounded memory too: reading a device to its end would exhaust it.
        Result r =
            run("/bin/sh", "-c 'ulimit -v 4000000; exec \"" + kExecutable.string() + "\" get hoverDelay'");
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(r.out, "0.1\n") << what;
        EXPECT_NE(r.err.find("pierwick: the settings file " + settingsFile().string() + " could not be read"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("the defaults are in use"), std::string::npos) << r.err;
        // symlink_status looks at the link itself, so this shows that the reading command left the
        // entry in place, not merely that /dev/zero exists.
        EXPECT_TRUE(fs::exists(fs::symlink_status(settingsFile()))) << what;
        Result set = pierwick("set hoverDelay 0.5");
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_NE(set.err.find("it was moved to " + settingsFile().string() + ".unreadable-"),
                  std::string::npos)
            << set.err;
        // Again the link is not followed: the write must have put a real file here instead of
        // writing through to the device.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(settingsFile())));
        // The path has to be free before the next kind of entry can be created there.
        fs::remove(settingsFile());
    }
}

// A settings file that can't be read: the commands that only read report it, use the defaults and
// leave it where it is; the first write moves it aside before writing.
TEST_F(CliProcess, OnlyAWriteMovesAnUnreadableSettingsFileAside) {
    fs::create_directories(dir / "prefs");
    fs::permissions(dir / "prefs", fs::perms::owner_all, fs::perm_options::replace);
    const std::string garbage = "not a property list";
    std::ofstream(settingsFile()) << garbage;
    // Counts the files that were moved aside, by the mark in their names.
    auto strays = [&] {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(dir / "prefs"))
            n += e.path().filename().string().find(".unreadable-") != std::string::npos;
        return n;
    };
    // The whole of standard error is compared, so each command gives the report exactly once, and
    // the earlier commands have not silenced it for the later ones.
    for (const char* command : {"settings", "get hoverDelay", "status"}) {
        Result r = pierwick(command);
        EXPECT_EQ(r.status, 0) << command << ": " << r.err;
        EXPECT_EQ(r.err,
                  "pierwick: the settings file " + settingsFile().string() +
                      " could not be read (it is not a settings property list); the defaults are in use.\n")
            << command;
        EXPECT_EQ(slurp(settingsFile()), garbage) << command;
        EXPECT_EQ(strays(), 0u) << command;
    }
    Result set = pierwick("set hoverDelay 0.5");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.err.find("it was moved to " + settingsFile().string() + ".unreadable-"), std::string::npos)
        << set.err;
    // One file was moved by the write, and the read that follows gets its value from the new file.
    EXPECT_EQ(strays(), 1u);
    EXPECT_EQ(pierwick("get hoverDelay").out, "0.5\n");
}

TEST_F(CliProcess, OutputThatCannotBeWrittenFails) {
    Result r = run(kExecutable.string(), "settings", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pierwick: couldn't write the output: No space left on device\n");
}

// With HOME unset, the settings and launch records live in the home folder of the user database, never
// in a shared folder. Shown in a private mount namespace whose /tmp and home folder are the test's own.
TEST_F(CliProcess, WithoutHomeNothingIsReadFromOrWrittenToASharedFolder) {
    // Mounting needs root, and even root may be denied a new namespace, for instance in a
    // container, so a harmless command tries it first.
    if (::getuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace";
    // This is the real home folder of the user running the test. The script covers it with a bind
    // mount before the command writes there.
    const std::string home = ::getpwuid(::getuid())->pw_dir;
    fs::create_directories(dir / "tmp/.config/Pierwick/Preferences");
    fs::create_directories(dir / "home");
    // Another user's planted settings where the old fallback looked.
    std::ofstream(dir / "tmp/.config/Pierwick/Preferences/com.quillmoor.pierwick.plist")
        << platform::PropertyList::encodeXml(
               platform::Value(platform::ValueDict{{"hoverDelay", platform::Value(0.9)}}));
    // PIERWICK_DEFAULTS_DIR and XDG_CONFIG_HOME go as well, since either could name a folder and
    // hide what happens without HOME.
    const std::string noHome =
        "env -u HOME -u XDG_CONFIG_HOME -u PIERWICK_DEFAULTS_DIR '" + kExecutable.string() + "'";
    // The home folder is mounted first because its source lies below /tmp and can no longer be
    // reached by that path once /tmp is covered. The && chain stops at a failed mount, so the set
    // never runs against the real home.
    const std::string script = "mount --bind '" + (dir / "home").string() + "' '" + home + "' && " +
                               test::mountOwnTmp(dir / "tmp") + " && " + noHome + " get hoverDelay && " +
                               noHome + " set hoverDelay 0.4";
    // run() would set HOME and the defaults folder, so the line is built by hand. The outer shell
    // opens both output files before the namespace exists, which keeps them readable here
    // afterwards.
    std::string cmd = "timeout -s KILL 10 unshare -m sh -c \"" + script + "\" >'" + (dir / "out").string() +
                      "' 2>'" + (dir / "err").string() + "'";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << slurp(dir / "err");
    // 0.1 is the default; reading the planted file would have printed 0.9.
    EXPECT_EQ(slurp(dir / "out"), "0.1\nhoverDelay = 0.4\n");
    auto root = platform::PropertyList::decode(
        slurp(dir / "home/.config/Pierwick/Preferences/com.quillmoor.pierwick.plist"));
    ASSERT_TRUE(root);
    EXPECT_EQ(*root->find("hoverDelay"), platform::Value(0.4));
    // The mask drops the special bits, leaving a check that the new folder has mode 0700.
    EXPECT_EQ(fs::status(dir / "home/.config/Pierwick/Preferences").permissions() & fs::perms::all,
              fs::perms::owner_all);
    // The planted file is still the only entry, so the write added nothing to the shared folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "tmp/.config/Pierwick/Preferences"), {}), 1);
}

} // namespace
