// The app as real processes on session buses at their edges: one that takes connections and never
// says a word (on a Unix socket and over TCP), one that talks but never answers a match rule, one that
// answers Hello alone, a daemon stopped and resumed, one killed and started again at the same address,
// and one that refuses every match rule. On each the app is up and a second start has stood down
// within 8 s; a setting changed from the command line while the app could not hear reaches it once it
// can; a refusal is said once, naming the bus.

#include "support/AppSandbox.h"
#include "support/BusDaemon.h"
#include "support/EnvironmentScope.h"
#include "support/FakeBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

using test::BusDaemon;
using test::FakeBus;
using test::slurp;
using test::waitUntil;
using Clock = std::chrono::steady_clock;

// Within this the app is up (its first status report), and a second start has stood down, whatever
// the bus does.
constexpr double kStartBound = 8;

// The exit status of `pid` once it has ended within `seconds`; -1, with the process killed, when it
// has not (or did not exit by itself).
int endedWithin(pid_t pid, double seconds) {
    int status = 0;
    if (!waitUntil(
            "process " + std::to_string(pid) + " to end",
            [&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t occurrences(const std::string& text, const std::string& of) {
    size_t n = 0;
    for (size_t at = text.find(of); at != std::string::npos; at = text.find(of, at + 1))
        ++n;
    return n;
}

struct AppBusProcess : test::AppSandbox {
    std::string log() { return slurp(dir / "app.log"); }
    std::optional<platform::Value> storedValue(const std::string& key) {
        auto s = stored();
        return s && s->count(key) ? std::optional(s->at(key)) : std::nullopt;
    }
    void recordSince(const char* name, Clock::time_point since) {
        RecordProperty(
            name, static_cast<int>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count()));
    }
    // Starts the app on the bus the environment names: it is up within kStartBound.
    ::testing::AssertionResult startsUp() {
        const auto begun = Clock::now();
        app = start(dir / "app.log");
        auto up = waitUntil(
            "the app's first status report", [&] { return dragSnapping().has_value(); }, kStartBound);
        recordSince("upMs", begun);
        return up << "\n" << log();
    }
    // Starts a second copy while the app runs.
    pid_t startSecond() {
        secondStarted_ = Clock::now();
        return start(dir / "second.log");
    }
    // The second copy stands down within kStartBound of its start.
    ::testing::AssertionResult standsDown(pid_t second) {
        const int status = endedWithin(second, kStartBound);
        recordSince("secondStartMs", secondStarted_);
        const std::string said = slurp(dir / "second.log");
        if (status != 0 || said.find("is running; standing down.") == std::string::npos)
            return ::testing::AssertionFailure() << "exit status " << status << "\n" << said;
        return ::testing::AssertionSuccess();
    }

  private:
    Clock::time_point secondStarted_;
};

struct Unanswering {
    const char* name;
    FakeBus::Transport transport;
    FakeBus::Behaviour behaviour;
};

struct AppOnAnUnansweringBus : AppBusProcess, ::testing::WithParamInterface<Unanswering> {};

// The app gives up on the bus within its wait, says so naming it, and runs as without a bus: a second
// start stands down, the command line's set ends and its value stays, and SIGTERM is a clean quit.
TEST_P(AppOnAnUnansweringBus, HoldsNothingUp) {
    FakeBus bus(GetParam().transport, dir / "bus.sock", GetParam().behaviour);
    test::EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    ASSERT_TRUE(startsUp());
    EXPECT_NE(log().find("No answer from the session bus (" + bus.address() + ")"), std::string::npos)
        << log();

    const pid_t second = startSecond();
    const pid_t set = spawnCli("set thumbnailWidth 171", dir / "set.out");
    EXPECT_TRUE(standsDown(second));
    EXPECT_EQ(endedWithin(set, 10), 0) << slurp(dir / "set.out");
    const platform::Value widthSet(171.0);
    EXPECT_EQ(storedValue("thumbnailWidth"), widthSet);

    EXPECT_TRUE(quit()) << log();
    EXPECT_EQ(storedValue("crashRecovery.running"), platform::Value(false));
    EXPECT_EQ(storedValue("thumbnailWidth"), widthSet);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, AppOnAnUnansweringBus,
    ::testing::Values(Unanswering{"SilentOnAUnixSocket", FakeBus::Transport::unixSocket, {}},
                      Unanswering{"SilentOverTcp", FakeBus::Transport::tcp, {}},
                      Unanswering{"TalkingButNeverTakingARule",
                                  FakeBus::Transport::unixSocket,
                                  {.answersHello = true, .signalEvery = std::chrono::seconds(2)}},
                      Unanswering{
                          "AnsweringHelloAlone", FakeBus::Transport::unixSocket, {.answersHello = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// A daemon stopped before the start: the app gives up on it, and a set is made meanwhile. Resumed the
// moment both are done, the daemon answers, the app reads the set then, and hears the next one.
TEST_F(AppBusProcess, ASetMadeWhileTheDaemonIsStoppedReachesTheAppOnceItAnswers) {
    BusDaemon daemon(dir / "bus.sock", dir / "daemon.log");
    if (!daemon.start()) GTEST_SKIP() << "no dbus-daemon";
    daemon.stop();
    test::EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", daemon.address()}});
    ASSERT_TRUE(startsUp());
    const std::string bus = "session bus (" + daemon.address() + ")";
    EXPECT_NE(log().find("No answer from the " + bus), std::string::npos) << log();

    const pid_t second = startSecond();
    const pid_t set = spawnCli("set snappingEnabled false", dir / "set.out");
    EXPECT_TRUE(standsDown(second));
    ASSERT_EQ(endedWithin(set, 10), 0) << slurp(dir / "set.out");
    ASSERT_EQ(storedValue("snappingEnabled"), platform::Value(false));
    ASSERT_EQ(dragSnapping(), true);

    daemon.resume();
    ASSERT_TRUE(waitUntil(
        "the app to say the bus answers",
        [&] { return log().find("The " + bus + " answers now.") != std::string::npos; }, 10))
        << log();
    const auto answered = Clock::now();
    EXPECT_TRUE(waitUntil(
        "drag snapping off in the status", [&] { return dragSnapping() == false; }, 5));
    recordSince("statusAfterAnswerMs", answered);
    // From now on the app hears the sets themselves.
    ASSERT_EQ(runCli("set snappingEnabled true", dir / "set.out"), 0) << slurp(dir / "set.out");
    EXPECT_TRUE(waitUntil(
        "drag snapping on in the status", [&] { return dragSnapping() == true; }, 5));
    EXPECT_TRUE(quit());
}

// A daemon killed while the app runs, a set made while it is gone, and a daemon started again at the
// same address: the app connects again after its first pause (1 s) and reads the set then.
TEST_F(AppBusProcess, ASetMadeWhileTheDaemonIsGoneReachesTheAppAtItsNextConnection) {
    BusDaemon daemon(dir / "bus.sock", dir / "daemon.log");
    if (!daemon.start()) GTEST_SKIP() << "no dbus-daemon";
    test::EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", daemon.address()}});
    ASSERT_TRUE(startsUp());
    EXPECT_TRUE(standsDown(startSecond()));

    daemon.kill();
    ASSERT_EQ(runCli("set snappingEnabled false", dir / "set.out"), 0) << slurp(dir / "set.out");
    ASSERT_TRUE(daemon.start());
    const auto restarted = Clock::now();
    EXPECT_TRUE(waitUntil(
        "drag snapping off in the status", [&] { return dragSnapping() == false; }, 1 + 5));
    recordSince("statusAfterRestartMs", restarted);
    EXPECT_TRUE(quit());
}

// A daemon that refuses every match rule: the app is up, says so once, naming the bus, and no more
// when it asks again and is refused again.
TEST_F(AppBusProcess, ABusThatRefusesTheRulesIsSaidOnceNamingIt) {
    const fs::path config = dir / "refusing.conf";
    std::ofstream(config)
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <limit name="max_match_rules_per_connection">0</limit>
</busconfig>
)";
    BusDaemon daemon(dir / "bus.sock", dir / "daemon.log", config);
    if (!daemon.start()) GTEST_SKIP() << "no dbus-daemon";
    test::EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", daemon.address()}});
    ASSERT_TRUE(startsUp());
    // The rules asked for before the first status report have been refused by now (each wait for one
    // ended with its answer); the launch asks fewer after it.
    auto refusals = [&] {
        return occurrences(slurp(dir / "daemon.log"), "is not allowed to add more match rules");
    };
    const size_t beforeUp = refusals();
    EXPECT_GT(beforeUp, 1u);
    EXPECT_TRUE(standsDown(startSecond()));

    const std::string refusal = "The session bus (" + daemon.address() +
                                ") refuses to pass notifications on: a set from the command line won't reach "
                                "the running app.";
    EXPECT_TRUE(waitUntil(
        "the app to say the bus refuses", [&] { return log().find(refusal) != std::string::npos; }, 5))
        << log();
    EXPECT_TRUE(waitUntil(
        "the app to ask again", [&] { return refusals() >= 2 * beforeUp; }, 10));
    EXPECT_EQ(occurrences(log(), "refuses"), 1u) << log();
    EXPECT_TRUE(quit());
}

} // namespace
