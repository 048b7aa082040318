// The built app on a desktop of its own: it finds the X display and its window manager, reports
// every window feature running with both permissions, and its snap shortcut moves a real window.
// In private folders and on a private session bus.

#include "XDesktop.h"

#include "support/AppSandbox.h"
#include "support/BusDaemon.h"
#include "support/EnvironmentScope.h"
#include "support/FakeBus.h"

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace pierwick;
using namespace pierwick::test;

namespace {

class X11AppProcess : public AppSandbox {
  protected:
    void SetUp() override {
        if (desktop.noServer()) GTEST_SKIP() << desktop.failure();
        ASSERT_EQ(desktop.failure(), "");
        AppSandbox::SetUp();
        ::unsetenv("PIERWICK_DESKTOP");
        ::setenv("DISPLAY", desktop.display().c_str(), 1);
        bus_.emplace(dir / "bus.sock", dir / "bus.log");
        ASSERT_TRUE(bus_->start());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    }
    void TearDown() override {
        // The helper goes first: left watching, it would open the app again once the app is ended.
        if (helper > 0) {
            ::kill(helper, SIGKILL);
            ::waitpid(helper, nullptr, 0);
        }
        AppSandbox::TearDown();
        bus_.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Starts the app (Qt on xcb or offscreen; with or without its own X connection) and a
    // crash-recovery helper watching it.
    void startWatched(bool qtOnXcb, bool ownConnection);
    // Once the app has ended: its run was ended as a quit ends it, and the helper stopped instead
    // of reopening it.
    void expectRunEndedAsAQuit();
    // Starts the app watched, kills the X server, and checks how the run ends.
    void endsWithTheDisplay(bool qtOnXcb, bool ownConnection, std::optional<int> exitStatus);

    XDesktop desktop{XDesktop::Options{.xtermColours = {"#203040"}, .xlogo = false, .aloofNumber = true}};
    pid_t helper = -1; // the crash-recovery helper a test started

  private:
    // The session bus of the app, the command line and the helper.
    std::optional<BusDaemon> bus_;
};

TEST_F(X11AppProcess, RunsEveryWindowFeatureOnTheDisplayAndSnapsARealWindow) {
    app = start(dir / "app.log");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    EXPECT_NE(slurp(dir / "app.log").find("The window features use the X11 desktop on " + desktop.display()),
              std::string::npos)
        << slurp(dir / "app.log");

    ASSERT_EQ(runCli("status", dir / "status.out"), 0);
    const std::string status = slurp(dir / "status.out");
    for (const char* line :
         {"\"accessibility\" : true", "\"screenRecording\" : true", "\"dragSnapping\" : true",
          "\"keyboardSnapping\" : true", "\"moveAndResize\" : true"})
        EXPECT_NE(status.find(line), std::string::npos) << line << " in\n" << status;

    const xcb_window_t term = desktop.xterms[0].window;
    ASSERT_TRUE(waitUntil("xterm to be the active window", [&] { return desktop.activeWindow() == term; }));
    desktop.pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left});
    EXPECT_TRUE(waitUntil("xterm snapped to the left half", [&] {
        auto f = desktop.frame(term);
        return f && f->x == 0 && f->y == 0 && f->width > 780 && f->width <= 800 && f->height > 880 &&
               f->height <= 900;
    })) << slurp(dir / "app.log");
    EXPECT_TRUE(quit()) << slurp(dir / "app.log");
}

// `pierwick set snapArrowModifiers …` on the running app moves the snap keys at once: the new
// combination snaps, the old one no longer does. The app traces its shortcuts, so the test sees each
// reload and each arrow the app took.
TEST_F(X11AppProcess, NewArrowModifiersFromTheCommandLineTakeEffectAtOnce) {
    ::setenv("PIERWICK_DEBUG", "shortcuts", 1);
    app = start(dir / "app.log");
    ::unsetenv("PIERWICK_DEBUG");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    auto traced = [&](const std::string& line) {
        const std::string log = slurp(dir / "app.log");
        int n = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    const xcb_window_t term = desktop.xterms[0].window;
    ASSERT_TRUE(waitUntil("xterm to be the active window", [&] { return desktop.activeWindow() == term; }));
    ASSERT_TRUE(
        waitUntil("the keys registered at the start", [&] { return traced("keys registered: ") > 0; }));
    const int registrations = traced("keys registered: ");
    ASSERT_EQ(runCli("set snapArrowModifiers control,shift", dir / "set.out"), 0) << slurp(dir / "set.out");
    ASSERT_TRUE(waitUntil("the app's reload of the new modifiers", [&] {
        return traced("keys registered: ") > registrations;
    })) << slurp(dir / "app.log");
    auto at = [&](int x, int width) {
        auto f = desktop.frame(term);
        return f && f->x == x && f->y == 0 && f->width > width - 20 && f->width <= width && f->height > 880;
    };
    desktop.pressKeys({XKB_KEY_Control_L, XKB_KEY_Shift_L, XKB_KEY_Right});
    EXPECT_TRUE(waitUntil("Control-Shift-Right to snap xterm to the right half", [&] {
        return at(800, 800);
    })) << slurp(dir / "app.log");
    // The old combination, then the new one again: once the app has taken the second, it has had the
    // first, in the order the server sent them.
    desktop.pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left});
    desktop.pressKeys({XKB_KEY_Control_L, XKB_KEY_Shift_L, XKB_KEY_Right});
    ASSERT_TRUE(waitUntil("the app to take Control-Shift-Right again", [&] {
        return traced("arrows right") == 2;
    })) << slurp(dir / "app.log");
    EXPECT_EQ(traced("arrows left"), 0) << "Control-Option-Left still snaps\n" << slurp(dir / "app.log");
    EXPECT_TRUE(at(800, 800));
    EXPECT_TRUE(quit()) << slurp(dir / "app.log");
}

void X11AppProcess::startWatched(bool qtOnXcb, bool ownConnection) {
    if (qtOnXcb) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!ownConnection) ::setenv("PIERWICK_DESKTOP", "simulated", 1);
    app = start(dir / "app.log");
    ASSERT_TRUE(started()) << slurp(dir / "app.log");
    helper = ::fork();
    if (helper == 0) {
        const int log = ::open((dir / "helper.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(log, 2);
        const std::string program = (kBundle / "Contents/MacOS/PierwickHelper").string();
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Watching: it holds a process descriptor for the app.
    auto watches = [&] {
        for (const auto& entry : entriesOf("/proc/" + std::to_string(helper) + "/fdinfo"))
            if (slurp(entry).find("\nPid:\t" + std::to_string(app) + "\n") != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil("the helper to watch the app", watches, 10)) << slurp(dir / "helper.log");
}

void X11AppProcess::expectRunEndedAsAQuit() {
    EXPECT_EQ(stored()->at("crashRecovery.running"), platform::Value(false)) << slurp(dir / "app.log");
    int helperStatus = -1;
    if (auto stopped = waitUntil(
            "the helper to stop", [&] { return ::waitpid(helper, &helperStatus, WNOHANG) == helper; }, 10))
        helper = -1;
    else
        ADD_FAILURE() << stopped.message();
    const std::string helperLog = slurp(dir / "helper.log");
    EXPECT_NE(helperLog.find("Pierwick quit; stopping."), std::string::npos) << helperLog;
    EXPECT_EQ(helperLog.find("reopening"), std::string::npos) << helperLog;
}

// The X server goes away under the running app: the session is over. The app ends within 5 seconds
// with its run ended as a quit ends it (`crashRecovery.running` false), so the crash-recovery helper
// watching it stops instead of starting a new copy. Either the app's own X connection notices first
// and the app quits (status 0), or Qt's does and Qt ends the process (status 1): each order is forced
// by leaving out the other connection, and with both the first to notice decides.
void X11AppProcess::endsWithTheDisplay(bool qtOnXcb, bool ownConnection, std::optional<int> exitStatus) {
    ASSERT_NO_FATAL_FAILURE(startWatched(qtOnXcb, ownConnection));
    desktop.killServer();
    int status = -1;
    ASSERT_TRUE(waitUntil("the app to end with its display", [&] {
        return ::waitpid(app, &status, WNOHANG) == app;
    })) << slurp(dir / "app.log");
    app = -1;
    ASSERT_TRUE(WIFEXITED(status)) << slurp(dir / "app.log");
    RecordProperty("exitStatus", WEXITSTATUS(status));
    if (exitStatus) {
        EXPECT_EQ(WEXITSTATUS(status), *exitStatus) << slurp(dir / "app.log");
    }
    expectRunEndedAsAQuit();
}

// With the X server stopped (a stalled display), SIGTERM still ends the app as a quit does: it
// exits while the server is stopped, with its settings kept and its run ended, and the helper
// does not reopen it. The server is resumed only once the app has ended, or after 30 seconds.
TEST_F(X11AppProcess, QuitsOnSIGTERMWhileTheDisplayIsStalled) {
    ASSERT_NO_FATAL_FAILURE(startWatched(true, true));
    ASSERT_EQ(runCli("set hoverDelay 0.4", dir / "set.out"), 0);
    struct Resume {
        pid_t server;
        ~Resume() { ::kill(server, SIGCONT); }
    } resume{desktop.serverPid()};
    ASSERT_EQ(::kill(desktop.serverPid(), SIGSTOP), 0);
    ASSERT_EQ(::kill(app, SIGTERM), 0);
    int status = -1;
    const auto ended = waitUntil(
        "the app to end while its display is stalled",
        [&] { return ::waitpid(app, &status, WNOHANG) == app; }, 30);
    ::kill(desktop.serverPid(), SIGCONT);
    ASSERT_TRUE(ended) << slurp(dir / "app.log");
    app = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << slurp(dir / "app.log");
    EXPECT_EQ(stored()->at("hoverDelay"), platform::Value(0.4));
    expectRunEndedAsAQuit();
}

// A session bus that takes connections and never answers, with Qt on the display: Qt's own users of
// the bus (the tray's check among them) wait for it no more than the app does. The app comes up with
// its windows features within 10 seconds, a second start stands down within 10, and SIGTERM is a
// clean quit.
TEST_F(X11AppProcess, ASessionBusThatNeverAnswersHoldsNothingUpOnTheDisplay) {
    FakeBus bus(FakeBus::Transport::unixSocket, dir / "silent.sock");
    EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"QT_QPA_PLATFORM", "xcb"}});
    app = start(dir / "app.log");
    EXPECT_TRUE(waitUntil(
        "the app's first status report", [&] { return dragSnapping().has_value(); }, 10))
        << slurp(dir / "app.log");
    EXPECT_NE(slurp(dir / "app.log").find("The window features use the X11 desktop"), std::string::npos)
        << slurp(dir / "app.log");
    const pid_t second = start(dir / "second.log");
    int status = -1;
    EXPECT_TRUE(waitUntil(
        "the second start to end", [&] { return ::waitpid(second, &status, WNOHANG) == second; }, 10))
        << slurp(dir / "second.log");
    if (::waitpid(second, nullptr, WNOHANG) == 0) {
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
    }
    EXPECT_NE(slurp(dir / "second.log").find("is running; standing down."), std::string::npos)
        << slurp(dir / "second.log");
    EXPECT_TRUE(quit()) << slurp(dir / "app.log");
    EXPECT_EQ(stored()->at("crashRecovery.running"), platform::Value(false));
}

TEST_F(X11AppProcess, EndsCleanlyWhenItsOwnConnectionFindsTheDisplayGone) {
    endsWithTheDisplay(false, true, 0);
    EXPECT_NE(slurp(dir / "app.log").find("The X display has gone; the session is over: quitting."),
              std::string::npos)
        << slurp(dir / "app.log");
}

TEST_F(X11AppProcess, EndsItsRunWhenQtEndsTheProcessForTheLostDisplay) {
    endsWithTheDisplay(true, false, 1);
}

TEST_F(X11AppProcess, EndsItsRunWhicheverConnectionNoticesTheLostDisplayFirst) {
    endsWithTheDisplay(true, true, std::nullopt);
}

} // namespace
