// Notifications on the session bus: a burst of one name reaches an observer as at most one delivery
// per turn of its main loop, however many signals arrived; a bus that refuses the rules for a while is
// told of once, and an observer catching up hears once that it takes them.

#include "Platform/Host/DBusNotifications.h"
#include "Platform/Sim/VirtualMainLoop.h"
#include "support/EnvironmentScope.h"
#include "support/FakeBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

using namespace pierwick;

TEST(DBusNotifications, ABurstIsDeliveredAsAtMostOneNoticePerTurn) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    sim::VirtualMainLoop loop;
    host::DBusNotifications observer(&loop);
    int heard = 0;
    bool done = false;
    ASSERT_NE(observer.observe("com.quillmoor.pierwick.test.burst", [&] { ++heard; }), 0u);
    ASSERT_NE(observer.observe("com.quillmoor.pierwick.test.done", [&] { done = true; }), 0u);

    host::DBusNotifications sender;
    constexpr int kSignals = 2000;
    for (int i = 0; i < kSignals; ++i)
        ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.burst"));
    ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.done"));

    // The bus is another process: wait for it, running the loop meanwhile.
    auto turn = [&] { loop.runPending(); };
    ASSERT_TRUE(test::waitUntil(
        "the closing notice", [&] { return done; }, 10, turn));
    // One delivery waits at a time, so a burst is heard a few times, not once per signal. (A turn
    // may run a delivery the reader posted during it, so the count is not bounded by the turns.)
    EXPECT_GE(heard, 1);
    EXPECT_LT(heard, kSignals / 10);

    // A signal after the burst was handled is heard again.
    const int before = heard;
    done = false;
    ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.burst"));
    ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.done"));
    ASSERT_TRUE(test::waitUntil(
        "the second closing notice", [&] { return done; }, 10, turn));
    EXPECT_EQ(heard, before + 1);
}

// New names are observed while the reader is busy with a flood of signals: each observation still
// gets the bus's answer (none is taken off the connection by the reader) and is heard.
TEST(DBusNotifications, ObservingWhileSignalsFloodInStillGetsEachRule) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    sim::VirtualMainLoop loop;
    host::DBusNotifications observer(&loop);
    ASSERT_NE(observer.observe("com.quillmoor.pierwick.test.flood", [] {}), 0u);
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        host::DBusNotifications sender;
        while (flooding)
            sender.post("com.quillmoor.pierwick.test.flood");
    });
    std::set<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "com.quillmoor.pierwick.test.name" + std::to_string(i);
        const auto id = observer.observe(name, [&heard, name] { heard.insert(name); });
        if (id == 0u) {
            flooding = false;
            flood.join();
            FAIL() << "observing " << name << " failed";
        }
    }
    flooding = false;
    flood.join();

    host::DBusNotifications sender;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.name" + std::to_string(i)));
    EXPECT_TRUE(test::waitUntil(
        "all 40 names", [&] { return heard.size() == 40; }, 10, [&] { loop.runPending(); }));
}

// A bus that refuses the first three rules asked for: the two of the start are refused at once (their
// waits end with the answers), and asked for again at the pace of a new connection, 1 s later, when
// one is refused again and one is taken, and 2 s after that, when the other is taken. The refusal is
// told once, and once every rule is in place, that the bus answers; the observer catching up runs
// once, when its rule is taken, and the other not at all.
TEST(DBusNotifications, ARefusalIsToldOnceAndTheRuleTakenAtLastCatchesTheObserverUp) {
    namespace fs = std::filesystem;
    using News = host::DBusNotifications::News;
    char folder[] = "/tmp/pierwick-bus-XXXXXX";
    const fs::path dir = ::mkdtemp(folder);
    test::FakeBus bus(test::FakeBus::Transport::unixSocket, dir / "bus.sock",
                      {.answersHello = true, .answersMatches = true, .refusedMatches = 3});
    test::EnvironmentScope scope({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    sim::VirtualMainLoop loop;
    std::vector<News> news;
    std::string named;
    host::DBusNotifications observer(&loop, [&](News n, const std::string& address) {
        news.push_back(n);
        named = address;
    });
    int caughtUp = 0, requests = 0;
    ASSERT_NE(observer.observeCatchingUp("com.quillmoor.pierwick.test.state", [&] { ++caughtUp; }), 0u);
    ASSERT_NE(observer.observe("com.quillmoor.pierwick.test.request", [&] { ++requests; }), 0u);
    EXPECT_EQ(bus.matchRequests(), 2);
    EXPECT_TRUE(test::waitUntil(
        "the bus to take every rule", [&] { return !news.empty() && news.back() == News::answering; }, 10,
        [&] { loop.runPending(); }));
    EXPECT_EQ(news, (std::vector<News>{News::refusing, News::answering}));
    EXPECT_EQ(named, bus.address());
    EXPECT_EQ(bus.matchRequests(), 5);
    EXPECT_EQ(caughtUp, 1);
    EXPECT_EQ(requests, 0);
    fs::remove_all(dir);
}
