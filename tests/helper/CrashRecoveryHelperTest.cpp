// The helper's decisions on virtual time: clean quit, the reopen window, opening at start, failures to
// open, and the checks on where the helper lies.

#include "PierwickHelper/CrashRecoveryHelper.h"
#include "Platform/Sim/SimProcessExits.h"
#include "support/SimPlatform.h"

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

constexpr const char* kBundle = "/Applications/Pierwick.app";

// One simulated desktop with one helper on it. A test sets the scene in p, calls start(), then
// moves the loop's virtual time forward and reads exitStatus, opens() and messages(). helper is
// declared last so that it is destroyed first, while the platform and exits it was built from
// still exist. exits in turn needs p built before it.
struct HelperWorld {
    test::SimPlatform p;
    sim::SimProcessExits exits{p.desktop, p.workspace};
    std::optional<int> exitStatus;
    std::unique_ptr<CrashRecoveryHelper> helper;

    // The helper's executable lies three levels below kBundle, which is how it finds the app. The
    // installed entry is what lets the workspace open that path: tests that clear it make each
    // open fail.
    HelperWorld() {
        p.processes.executable = std::string(kBundle) + "/Contents/MacOS/PierwickHelper";
        p.workspace.installed[kBundle] = app(kBundle);
    }

    // Copies built here share the app's identifier, so only the bundle path tells one from
    // another.
    static sim::SimApp app(const std::string& bundle) {
        sim::SimApp a;
        a.bundleIdentifier = CrashRecoveryHelper::kAppID;
        a.bundlePath = bundle;
        a.executablePath = bundle + "/Contents/MacOS/Pierwick";
        a.name = "Pierwick";
        return a;
    }

    // Settings, installed apps and running copies have to be in place before this call, since the
    // first decisions are made within it: runPending carries out what is already due without
    // moving the clock. The exit callback captures this, so the world must not move while the
    // helper lives.
    void start() {
        helper = std::make_unique<CrashRecoveryHelper>(
            CrashRecoveryHelper::Environment{p.loop, p.defaults, p.log, p.workspace, exits, p.processes,
                                             p.bundle, [this](int status) { exitStatus = status; }});
        helper->start();
        p.loop.runPending();
    }

    // nullopt stands for a flag that is missing, as distinct from one that is false.
    void setFlag(std::optional<platform::Value> v) {
        p.defaults.setValue(CrashRecoveryHelper::kAppID, CrashRecoveryHelper::kRunningKey, v);
    }

    // The running copy of our bundle, if any.
    int ourPid() {
        // Compares the text exactly, so a copy launched as "/Applications/Pierwick.app/" is not
        // found here. Returns 0 when there is no match.
        for (auto* a : p.desktop.runningApps())
            if (a->bundlePath == kBundle) return a->pid;
        return 0;
    }

    // The app ends with the flag as the app would leave it: true for a crash, false for a clean quit.
    void appEnds(bool crashed) {
        // The flag is written before the quit, so the helper finds it in place whenever it learns
        // of the exit. A failed ASSERT_NE leaves only this function, and the calling test goes on.
        int pid = ourPid();
        ASSERT_NE(pid, 0);
        setFlag(platform::Value(crashed));
        p.workspace.quit(pid);
        p.loop.runPending();
    }

    size_t opens() const { return p.workspace.openedApplications.size(); }
    // Also checks the subsystem and category of every entry so far, so a test that reads the
    // messages covers these too.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (auto& e : p.log.entries) {
            EXPECT_EQ(e.subsystem, "com.quillmoor.pierwick");
            EXPECT_EQ(e.category, "helper");
            out.push_back(e.message);
        }
        return out;
    }
};

struct HelperFixture : ::testing::Test, HelperWorld {};

TEST_F(HelperFixture, CleanQuitStopsHalfASecondAfterTheExit) {
    p.workspace.launch(app(kBundle));
    start();
    EXPECT_EQ(exits.activeWatches(), 1u);

    appEnds(false);
    // 0.49 and then 0.02 seconds put the checks just before and just after the half second.
    p.loop.advance(0.49);
    EXPECT_FALSE(exitStatus);
    p.loop.advance(0.02);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Pierwick quit; stopping."});
    EXPECT_EQ(opens(), 0u);
    EXPECT_EQ(p.loop.pendingTimers(), 0u);
}

TEST_F(HelperFixture, MissingOrNonBooleanFlagCountsAsACleanQuit) {
    for (auto flag : {std::optional<platform::Value>{}, std::optional<platform::Value>(platform::Value(1)),
                      std::optional<platform::Value>(platform::Value("true"))}) {
        // Each flag gets a world of its own, as exit status, log and helper would carry over. The
        // app is quit by hand because appEnds can write only a boolean.
        HelperWorld f;
        f.p.workspace.launch(app(kBundle));
        f.start();
        f.p.workspace.quit(f.ourPid());
        f.setFlag(flag);
        f.p.loop.advance(1);
        EXPECT_EQ(f.exitStatus, 0);
        EXPECT_TRUE(f.p.log.contains("Pierwick quit; stopping."));
        EXPECT_EQ(f.opens(), 0u);
    }
}

// Each round lasts 0.5 + 1 + 5 = 6.5 seconds, so the crashes fall at 0, 6.5, 13 and 19.5 seconds.
// The fourth finds three reopenings within the minute and ends the helper, with status 0 all the
// same.
TEST_F(HelperFixture, ReopensThreeTimesWithinAMinuteThenGivesUp) {
    p.workspace.launch(app(kBundle));
    start();
    for (int i = 0; i < 3; ++i) {
        appEnds(true);
        p.loop.advance(0.5);
        EXPECT_EQ(opens(), static_cast<size_t>(i)) << "no open before the one-second pause";
        p.loop.advance(1.0);
        EXPECT_EQ(opens(), static_cast<size_t>(i + 1));
        EXPECT_NE(ourPid(), 0);
        EXPECT_EQ(exits.activeWatches(), 1u);
        p.loop.advance(5); // each reopened copy lives a few seconds
    }
    appEnds(true);
    p.loop.advance(0.5);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(opens(), 3u);
    auto m = messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0], "Pierwick stopped unexpectedly; reopening it.");
    EXPECT_EQ(m[3], "Pierwick stopped unexpectedly 3 times in a minute; not reopening it again.");
    EXPECT_EQ(p.log.entries[3].level, platform::LogLevel::Error);
    // The activation-free open of a background reopen.
    for (auto* a : p.desktop.runningApps())
        EXPECT_FALSE(a->active);
}

TEST_F(HelperFixture, OnlyCrashesWithinTheLastMinuteCount) {
    // Seconds each reopened copy lives before it crashes, and whether the helper is still watching
    // after the last crash.
    struct Case {
        std::vector<double> lifetimes;
        bool givesUp;
    };
    // Each round adds 1.5 seconds to the lifetime. {1, 1, 55, 1} crashes at 1, 3.5, 60 and 62.5
    // seconds: first and fourth lie 61.5 apart, so the helper goes on. {1, 70, 1, 1, 1} crashes at
    // 1, 72.5, 75, 77.5 and 80: the last four span 7.5 seconds, so it gives up.
    const Case cases[] = {
        {{61, 61, 61, 61, 61, 61}, false}, // a crash a minute, for ever
        {{1, 1, 1, 1}, true},              // four within seconds
        {{1, 1, 55, 1}, false},            // the first has left the window by the fourth
        {{1, 70, 1, 1, 1}, true},          // the 2nd to 5th fall within one minute
    };
    for (const auto& c : cases) {
        HelperWorld f;
        f.p.workspace.launch(f.app(kBundle));
        f.start();
        for (double life : c.lifetimes) {
            // Once the helper has given up no copy is running, and appEnds would fail for want of
            // a pid.
            if (f.exitStatus) break;
            f.p.loop.advance(life);
            f.appEnds(true);
            // Covers the half second after the exit and the one-second pause, so the next copy is
            // up before its lifetime is counted.
            f.p.loop.advance(1.5);
        }
        EXPECT_EQ(f.exitStatus.has_value(), c.givesUp) << ::testing::PrintToString(c.lifetimes);
    }
}

TEST_F(HelperFixture, OpensTheAppInTheBackgroundWhenItIsNotRunning) {
    // A flag left true from before the start is not taken for a crash: the app is opened, and
    // nothing is logged.
    setFlag(platform::Value(true));
    start();
    ASSERT_EQ(opens(), 1u);
    EXPECT_EQ(p.workspace.openedApplications[0], kBundle);
    EXPECT_NE(ourPid(), 0);
    EXPECT_FALSE(p.desktop.app(ourPid())->active);
    EXPECT_EQ(exits.activeWatches(), 1u);
    EXPECT_TRUE(p.log.entries.empty());
}

TEST_F(HelperFixture, AnAppThatCannotBeOpenedEndsTheHelperAfterFiveSeconds) {
    p.workspace.installed.clear();
    start();
    EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't open Pierwick: the application at "
                                                   "/Applications/Pierwick.app could not be started"});
    p.loop.advance(4.9);
    EXPECT_FALSE(exitStatus);
    p.loop.advance(0.2);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(messages().back(), "Pierwick didn't open; stopping.");
}

TEST_F(HelperFixture, AnAppThatTurnsUpWhileWaitingIsWatched) {
    p.workspace.installed.clear();
    start();
    p.loop.advance(2);
    p.workspace.launch(app(kBundle));
    p.loop.advance(0.25);
    EXPECT_EQ(exits.activeWatches(), 1u);
    // Well past the five-second limit, which must no longer apply once a copy is watched.
    p.loop.advance(10);
    EXPECT_FALSE(exitStatus);
}

TEST_F(HelperFixture, PrefersTheCopyFromItsOwnBundle) {
    // The helper itself, listed as a process of the bundle, is never taken for the app.
    auto self = app(kBundle);
    // Only the pid tells this entry from the real app, as its path and identifier are the same.
    self.pid = p.processes.pid;
    p.workspace.launch(self);
    int other = p.workspace.launch(app("/Users/me/Old/Pierwick.app"));
    p.workspace.launch(app(std::string(kBundle) + "/")); // the same bundle, written differently
    start();
    p.workspace.quit(other);
    p.loop.advance(1);
    EXPECT_FALSE(exitStatus) << "the other copy's exit is not ours";
    EXPECT_EQ(exits.activeWatches(), 1u);

    // With only a copy from elsewhere running, that one is watched, not the helper.
    HelperWorld f;
    // self keeps the pid taken from the first world, so this relies on both worlds giving the
    // helper the same one.
    f.p.workspace.launch(self);
    int elsewhere = f.p.workspace.launch(app("/Users/me/Old/Pierwick.app"));
    f.start();
    EXPECT_EQ(f.opens(), 0u);
    f.p.workspace.quit(elsewhere);
    f.p.loop.advance(1);
    EXPECT_EQ(f.exitStatus, 0);
    EXPECT_TRUE(f.p.log.contains("Pierwick quit; stopping."));
}

TEST(CrashRecoveryHelperPaths, TheBundleIsThreeComponentsAboveTheExecutable) {
    // Dots are resolved before the levels are counted. A relative path, or one with nothing but
    // the root three levels up, gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"/Applications/Pierwick.app/Contents/MacOS/PierwickHelper", "/Applications/Pierwick.app"},
        {"/Applications/./Pierwick.app/Contents/MacOS/../MacOS/PierwickHelper", "/Applications/Pierwick.app"},
        {"/Pierwick.app/Contents/MacOS/PierwickHelper", "/Pierwick.app"},
        {"/Contents/MacOS/PierwickHelper", ""},
        {"/PierwickHelper", ""},
        {"relative/Pierwick.app/Contents/MacOS/PierwickHelper", ""},
        {"", ""},
    };
    for (auto [path, bundle] : cases)
        EXPECT_EQ(CrashRecoveryHelper::bundleAbove(path), bundle) << path;
}

TEST_F(HelperFixture, NeverOpensABundleThatIsNotPierwicksOwn) {
    struct Case {
        std::string executable;
        std::optional<std::string> identifier;
        std::string expectedLog;
    };
    const Case cases[] = {
        // Copied out of its bundle: three levels up is some other folder.
        {"/Users/me/Downloads/tools/PierwickHelper", "com.quillmoor.pierwick",
         "PierwickHelper isn't inside the Pierwick bundle (/Users/me); stopping."},
        // In another application's bundle.
        {"/Applications/Other.app/Contents/MacOS/PierwickHelper", "com.example.other",
         "PierwickHelper isn't inside the Pierwick bundle (/Applications/Other.app); stopping."},
        {std::string(kBundle) + "/Contents/MacOS/PierwickHelper", std::nullopt,
         "PierwickHelper isn't inside the Pierwick bundle (/Applications/Pierwick.app); stopping."},
        {"", "com.quillmoor.pierwick", "PierwickHelper can't tell where it is; stopping."},
    };
    for (const auto& c : cases) {
        HelperWorld f;
        f.p.processes.executable = c.executable;
        f.p.bundle.bundle_ = c.executable.empty() ? "" : CrashRecoveryHelper::bundleAbove(c.executable);
        // Here the bundle object names a folder other than the one three levels up, /Users/me. The
        // identifier is Pierwick's, so a matching identifier alone is not enough.
        if (c.executable.find("Downloads") != std::string::npos)
            f.p.bundle.bundle_ = "/Users/me/Downloads/tools";
        if (c.identifier)
            f.p.bundle.info_["CFBundleIdentifier"] = *c.identifier;
        else
            f.p.bundle.info_.erase("CFBundleIdentifier");
        // Makes an app available at the bundle's path, so that zero opens shows a refusal and not
        // a failed attempt.
        f.p.workspace.installed[f.p.bundle.bundle_] = app(f.p.bundle.bundle_);
        f.start();
        EXPECT_EQ(f.exitStatus, 0) << c.executable;
        EXPECT_EQ(f.opens(), 0u) << c.executable;
        EXPECT_EQ(f.messages(), std::vector<std::string>{c.expectedLog});
    }
}

} // namespace
