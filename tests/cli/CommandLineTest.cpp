#include "Pierwick/cli/CommandLine.h"
#include "menubar/MenuBarScene.h"
#include "support/SimPlatform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace pierwick;
using platform::Value;

namespace {

// The context is declared last because it is built from the members above it, and its lambdas use
// the clock and appTurn through this.
struct Cli : ::testing::Test {
    test::SimPlatform sim;
    UserDefaults defaults{sim.defaults};
    TextOutput out, err;
    double clock = 0;
    // What the running app does while the command line waits.
    std::function<void()> appTurn;
    CommandLine::Context context{.defaults = defaults,
                                 .notifications = sim.notifications,
                                 .bundle = sim.bundle,
                                 .processes = sim.processes,
                                 .containerPreferences = sim.containerPreferences,
                                 .out = out,
                                 .err = err,
                                 .now = [this] { return clock; },
                                 .sleep =
                                     [this](double s) {
                                         // Time moves before the app gets its turn, so an answer
                                         // given during the first wait is found with the clock
                                         // already at that wait's length.
                                         clock += s;
                                         if (appTurn) appTurn();
                                     }};

    // Each call starts with empty outputs, so a check never sees text from an earlier run. The
    // name pierwick is put in front because run() expects the program name as its first argument.
    int run(std::vector<std::string> args) {
        out.clear();
        err.clear();
        args.insert(args.begin(), "pierwick");
        return CommandLine::run(args, context);
    }
    void appRunning() {
        // Both halves are needed for the app to count as running: the marker names process 4242,
        // and the process table has to show that process running the app's executable for the same
        // user.
        sim.processes.markers["com.quillmoor.pierwick.app"] = 4242;
        sim.processes.processes.push_back(
            {4242, sim.processes.uid, "/Applications/Pierwick.app/Contents/MacOS/Pierwick", 0});
    }
};

// A file name of exactly pierwick is enough, whatever follows it. Under the app's own name the
// first argument must be a known command word, and case matters both times: Pierwick alone and
// Status start the app. An empty argument list is accepted and is not a command line.
TEST(CommandLineDetection, NameOrCommandWord) {
    struct Case {
        std::vector<std::string> args;
        bool cli;
    } cases[] = {
        {{"/usr/local/bin/pierwick"}, true},
        {{"pierwick", "anything"}, true},
        {{"/x/y/Pierwick"}, false},
        {{"/x/Pierwick.app/Contents/MacOS/Pierwick", "-h"}, true},
        {{"/x/Pierwick.app/Contents/MacOS/Pierwick", "Status"}, false},
        {{"/x/Pierwick.app/Contents/MacOS/Pierwick", "--help"}, true},
        {{"/x/Pierwick.app/Contents/MacOS/Pierwick", "restore"}, true},
        {{"/x/Pierwick.app/Contents/MacOS/Pierwick"}, false},
        {{}, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(CommandLine::isCommandLineInvocation(c.args), c.cli) << ::testing::PrintToString(c.args);
}

// An unknown word is answered like a request for help, with status 0 and the usage text on
// standard output.
TEST_F(Cli, UsageForHelpUnknownOrNothing) {
    for (auto args :
         std::vector<std::vector<std::string>>{{}, {"help"}, {"--help"}, {"-h"}, {"frobnicate"}}) {
        EXPECT_EQ(run(args), 0);
        EXPECT_EQ(out.str(), CommandLine::usageText());
    }
    EXPECT_EQ(std::string(CommandLine::usageText()).substr(0, 52),
              "pierwick: configure Pierwick from the command line.\n");
}

TEST_F(Cli, SettingsListsEveryRowOrFiltersByGroup) {
    EXPECT_EQ(run({"settings"}), 0);
    std::string all = out.str();
    // The inner find stops at the first line break and the outer one at the second, so the text
    // compared is the whole first row: the value line and its description.
    EXPECT_EQ(all.substr(0, all.find('\n', all.find('\n') + 1) + 1),
              "showsMenuBarIcon = true\n    Show Pierwick's icon in the menu bar. At least one of this and "
              "showsDockIcon stays on.\n");
    EXPECT_NE(all.find("appIcon = null\n"), std::string::npos);
    EXPECT_NE(all.find("snapArrowModifiers = [\"control\", \"option\"]\n"), std::string::npos);
    // 28 settings with two lines each.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 56);

    EXPECT_EQ(run({"settings", "dock"}), 0);
    std::string dock = out.str();
    EXPECT_EQ(dock.substr(0, 24), "dockActionsEnabled = tru");
    // Ten lines are five settings. The group is matched by its whole name, though in lower case
    // here.
    EXPECT_EQ(std::count(dock.begin(), dock.end(), '\n'), 10); // Dock, not Dock previews
    // A group that doesn't exist gives an empty list and not an error.
    EXPECT_EQ(run({"settings", "nothing"}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(Cli, GetPrintsOneValueOrUsage) {
    EXPECT_EQ(run({"get", "hoverDelay"}), 0);
    EXPECT_EQ(out.str(), "0.1\n");
    EXPECT_EQ(run({"get", "appIcon"}), 0);
    EXPECT_EQ(out.str(), "null\n");
    // A key that isn't known gets the same usage line as a wrong number of arguments, unlike set,
    // which names the unknown key.
    for (auto args :
         std::vector<std::vector<std::string>>{{"get"}, {"get", "a", "b"}, {"get", "HoverDelay"}}) {
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(err.str(), "pierwick: usage: pierwick get <key>\n");
    }
}

TEST_F(Cli, SetPrintsSortedResultsAndTellsTheApp) {
    // hoverDelay is given twice and the later value wins: 0.5 is stored and printed once. The
    // results come in key order, not in the order typed, and the three pairs cause a single
    // notice.
    EXPECT_EQ(run({"set", "showsDockIcon", "true", "hoverDelay", "0.3", "hoverDelay", "0.5"}), 0);
    EXPECT_EQ(out.str(), "hoverDelay = 0.5\nshowsDockIcon = true\n");
    EXPECT_EQ(sim.notifications.posted(), std::vector<std::string>{"com.quillmoor.pierwick.settingsChanged"});
    EXPECT_EQ(run({"get", "hoverDelay"}), 0);
    EXPECT_EQ(out.str(), "0.5\n");
}

// Several rows pair a valid change with a bad one, in either order. All pairs must be checked
// before the first is stored, or hoverDelay would end up as 0.5 instead of the 0.2 set here.
TEST_F(Cli, SetFailuresChangeNothingAndPostNothing) {
    defaults.set("hoverDelay", Value(0.2));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"set"}, "usage: pierwick set <key> <value> [<key> <value> \u2026]"},
        {{"set", "hoverDelay"}, "usage: pierwick set <key> <value> [<key> <value> \u2026]"},
        {{"set", "bogus", "1", "hoverDelay", "0.5"}, "unknown setting bogus; see pierwick settings"},
        {{"set", "hoverDelay", "9"}, "hoverDelay: must be between 0 and 1"},
        {{"set", "hoverDelay", "0.5", "dragModifiers", "fn"},
         "dragModifiers: unknown modifier fn; use control, option, shift or command"},
        {{"set", "hoverDelay", "0.5", "scrollUpAction", "Quit"},
         "scrollUpAction: must be one of none, newWindow, appExpose, hide, hideOthers, minimizeAll, quit"},
        {{"set", "showsMenuBarIcon", "false", "previewsEnabled", "maybe"},
         "previewsEnabled: expected true or false"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(run(c.args), 1);
        EXPECT_EQ(err.str(), "pierwick: " + c.message + "\n");
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(defaults.storedObject("hoverDelay"), Value(0.2));
    // storedObject is empty for a key that was never written, which tells "left alone" apart from
    // "written with its default".
    EXPECT_FALSE(defaults.storedObject("showsMenuBarIcon"));
    EXPECT_FALSE(defaults.storedObject("dragModifiers"));
    EXPECT_TRUE(sim.notifications.posted().empty());
}

TEST_F(Cli, StatusIsSortedJsonWithRunningAndVersion) {
    EXPECT_EQ(run({"status"}), 0);
    EXPECT_EQ(out.str(), "{\n  \"running\" : false,\n  \"version\" : \"1.0.0\"\n}\n");

    // The snapshot's entries are merged into the report, but its running value is a deliberately
    // wrong text: the live answer has to replace it. Keys are sorted in the nested dictionary as
    // well.
    defaults.set(
        "status.snapshot",
        Value(platform::ValueDict{
            {"accessibility", true},
            {"screenRecording", false},
            {"activeFeatures", Value(platform::ValueDict{{"previews", true}, {"dragSnapping", false}})},
            {"running", "stale"}}));
    // A bundle without a version is reported as "?" and doesn't make the command fail.
    sim.bundle.info_.erase("CFBundleShortVersionString");
    appRunning();
    EXPECT_EQ(run({"status"}), 0);
    EXPECT_EQ(out.str(), "{\n"
                         "  \"accessibility\" : true,\n"
                         "  \"activeFeatures\" : {\n"
                         "    \"dragSnapping\" : false,\n"
                         "    \"previews\" : true\n"
                         "  },\n"
                         "  \"running\" : true,\n"
                         "  \"screenRecording\" : false,\n"
                         "  \"version\" : \"?\"\n"
                         "}\n");
}

// Each row breaks one condition of the first, which alone counts as running. The user ids are
// compared with 501, and the helper's path shows that the executable is not matched by its
// beginning alone.
TEST_F(Cli, RunningMeansTheMarkerHolderRunsTheAppForThisUser) {
    struct Case {
        int holder;
        unsigned uid;
        std::string exe;
        bool running;
    } cases[] = {
        {4242, 501, "/Applications/Pierwick.app/Contents/MacOS/Pierwick", true},
        {4242, 0, "/Applications/Pierwick.app/Contents/MacOS/Pierwick", false},         // another user
        {4242, 501, "/Applications/Pierwick.app/Contents/MacOS/PierwickHelper", false}, // not the app
        {4242, 501, "/usr/bin/grep", false},
        {100, 501, "/Applications/Pierwick.app/Contents/MacOS/Pierwick", false}, // this process
        {0, 501, "", false},                                                     // nobody holds it
    };
    for (auto& c : cases) {
        sim.processes.markers.clear();
        // Process 100 runs the app's executable as the right user in every row, so a search of the
        // process table that ignored the marker would wrongly find it.
        sim.processes.processes = {{4242, c.uid, c.exe, 0},
                                   {100, 501, "/Applications/Pierwick.app/Contents/MacOS/Pierwick", 0}};
        // A holder of 0 leaves the marker table empty.
        if (c.holder) sim.processes.markers["com.quillmoor.pierwick.app"] = c.holder;
        EXPECT_EQ(*CommandLine::statusReport(context).find("running"), Value(c.running)) << c.exe;
    }
}

// The cases build on one another: an unsupported system, missing menu bar settings, no access to
// them, and then a running app that answers, refuses, answers the wrong request or stays silent.
TEST_F(Cli, RestoreDependsOnSupportAndTheRunningApp) {
    sim.processes.systemVersion = 26;
    EXPECT_EQ(run({"restore"}), 0);
    EXPECT_EQ(out.str(), "Nothing to restore: menu bar hiding only runs on macOS 27.\n");
    EXPECT_TRUE(sim.notifications.posted().empty());

    // The system version alone doesn't decide it: on 27 without the menu bar settings, the answer
    // is the same as on 26.
    sim.processes.systemVersion = 27;
    sim.containerPreferences.found = false;
    EXPECT_EQ(run({"restore"}), 0);
    EXPECT_EQ(out.str(), "Nothing to restore: menu bar hiding only runs on macOS 27.\n");

    // The settings exist now but can't be used and no app is running, so this becomes a failure
    // with status 1.
    sim.containerPreferences.found = true;
    EXPECT_EQ(run({"restore"}), 1);
    EXPECT_EQ(err.str(), "pierwick: Pierwick has no access to the menu bar settings, so it can't have hidden "
                         "anything there.\n");

    // The running app answers the request's token with its error; empty lists alone prove nothing.
    appRunning();
    // Installs what the pretend app does on each wait: it reads the request's token from the
    // shared defaults and stores a result under it. The parameters are copied into the lambda
    // because they are gone by the time it runs.
    auto answer = [&](std::string error, bool sameToken = true) {
        appTurn = [=, this] {
            auto token = defaults.stringForKey("menuBar.restoreRequest").value_or("?");
            defaults.set("menuBar.restoreResult",
                         Value(platform::ValueDict{{"token", sameToken ? token : token + "-earlier"},
                                                   {"error", error}}));
        };
    };
    answer("");
    EXPECT_EQ(run({"restore"}), 0);
    EXPECT_EQ(out.str(), "Restored: every app is back in Shown.\n");
    // One wait of a tenth of a second was enough, so the result is looked for again after each
    // short sleep and not only at the end.
    EXPECT_NEAR(clock, 0.1, 1e-9);
    EXPECT_EQ(sim.notifications.posted().back(), "com.quillmoor.pierwick.restoreMenuBar");
    // Kept to show below that the next request gets a new token. With a repeated token, the result
    // stored by an earlier run would pass for the answer to a later one.
    const auto firstToken = defaults.stringForKey("menuBar.restoreRequest");

    answer("macOS didn't accept the change, so nothing was changed.");
    EXPECT_EQ(run({"restore"}), 1);
    EXPECT_EQ(err.str(), "pierwick: macOS didn't accept the change, so nothing was changed.\n");
    EXPECT_NE(defaults.stringForKey("menuBar.restoreRequest"), firstToken);

    // An answer to another request, or none at all: the app did not respond.
    for (bool sameToken : {false, true}) {
        // The clock still holds the earlier waits, so it is reset to measure this one alone.
        clock = 0;
        if (sameToken)
            appTurn = nullptr;
        else
            answer("", false);
        EXPECT_EQ(run({"restore"}), 1);
        EXPECT_EQ(err.str(), "pierwick: Pierwick didn't respond. Quit it and run pierwick restore again.\n");
        // The command gives up after five seconds; the tolerance leaves room for one more step of
        // 0.1.
        EXPECT_NEAR(clock, 5.0, 0.11);
    }
}

// With no app running to ask, the command builds the menu bar services itself through makeMenuBar
// and undoes the hiding directly.
TEST(CommandLineRestore, DirectRestorePutsEveryAppBackWithoutARunningApp) {
    test::MenuBarScene scene;
    scene.grantBoth();
    scene.track({{"com.example.a", true}});
    scene.make().setHiddenApps({"com.example.a"});
    scene.services->visibility.applySwitches();
    // Confirms that the app really is hidden; otherwise the restore would have nothing to do and
    // the check after it would pass anyway.
    ASSERT_EQ(scene.allowed("com.example.a"), false);
    // Dropping the services stands for the app having quit: what the restore knows must come from
    // stored state, not from this object.
    scene.services.reset();

    TextOutput out, err;
    // Time stands still and sleep does nothing here, as the direct way doesn't wait for an answer.
    CommandLine::Context context{
        .defaults = scene.defaults,
        .notifications = scene.sim.notifications,
        .bundle = scene.sim.bundle,
        .processes = scene.sim.processes,
        .containerPreferences = scene.sim.containerPreferences,
        .out = out,
        .err = err,
        .now = [] { return 0.0; },
        .sleep = [](double) {},
        .makeMenuBar = [&] { return std::make_unique<MenuBarServices>(scene.context); }};
    EXPECT_EQ(CommandLine::run({"pierwick", "restore"}, context), 0);
    EXPECT_EQ(out.str(), "Restored: every app is back in Shown.\n");
    EXPECT_EQ(scene.allowed("com.example.a"), true);
    // No request was posted, which shows that the work was done here and not handed to an app.
    EXPECT_TRUE(scene.sim.notifications.posted().empty());

    // A failed switch write is the command's failure.
    scene.make().setHiddenApps({"com.example.a"});
    scene.services->visibility.applySwitches();
    scene.services.reset();
    // Set only after the app has been hidden again, so the write that fails is the restore's own
    // and not the one that prepares the scene.
    scene.sim.containerPreferences.synchronizeResult = false;
    EXPECT_EQ(CommandLine::run({"pierwick", "restore"}, context), 1);
    EXPECT_EQ(err.str(), "pierwick: macOS didn't accept the change, so nothing was changed.\n");
}

TEST_F(Cli, StoredTextsArePrintedSafelyInEveryForm) {
    // A hostile settings file: an escape sequence, a line break faking another setting, broken UTF-8.
    const std::string hostile = "x\x1b]0;owned\x07\nshowsDockIcon = true\xff\xc3(\xe2\x82";
    const std::string safe =
        "x\\u001B]0;owned\\u0007\\u000AshowsDockIcon = true\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD";
    defaults.set("appIcon", Value(hostile));
    // The key carries a control character of its own, U+009B, because names from the file are
    // printed too.
    defaults.set("status.snapshot", Value(platform::ValueDict{{"note\xc2\x9b", Value(hostile)}}));

    ASSERT_EQ(run({"get", "appIcon"}), 0);
    EXPECT_EQ(out.str(), safe + "\n");
    ASSERT_EQ(run({"settings", "general"}), 0);
    EXPECT_NE(out.str().find("appIcon = " + safe + "\n"), std::string::npos);
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos);

    // JSON that strict parsers take: control characters escaped, broken bytes replaced.
    ASSERT_EQ(run({"status"}), 0);
    // The JSON form differs from the plain one: its escapes have small digits and the line break
    // is written as \n.
    EXPECT_NE(
        out.str().find("\"note\\u009b\" : \"x\\u001b]0;owned\\u0007\\nshowsDockIcon = true\xEF\xBF\xBD"),
        std::string::npos)
        << out.str();

    // The user's own argument, echoed in an error, is made safe too.
    EXPECT_EQ(run({"set", "hover\x1b[2J", "1"}), 1);
    // Only the escape character is replaced; what follows it is harmless as plain text and stays
    // readable.
    EXPECT_EQ(err.str(), "pierwick: unknown setting hover\\u001B[2J; see pierwick settings\n");
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
    // Standard output on a full disk: every write fails.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    // Without a valid descriptor the failure below could have another cause than a full disk.
    ASSERT_GE(full, 0);
    TextOutput fullOut(full);
    // A second context is needed because the fixture's out only collects text in memory. Errors
    // still go to the fixture's err, where the message can be read.
    CommandLine::Context failing{.defaults = defaults,
                                 .notifications = sim.notifications,
                                 .bundle = sim.bundle,
                                 .processes = sim.processes,
                                 .containerPreferences = sim.containerPreferences,
                                 .out = fullOut,
                                 .err = err,
                                 .now = context.now,
                                 .sleep = context.sleep};
    // The command itself succeeds and only its output is lost, which must still give status 1, or
    // a script would take a truncated list for a complete one.
    EXPECT_EQ(CommandLine::run({"pierwick", "settings"}, failing), 1);
    EXPECT_EQ(err.str(), "pierwick: couldn't write the output: No space left on device\n");
    ::close(full);
}

} // namespace
