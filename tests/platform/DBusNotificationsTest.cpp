// Notifications on the session bus: a burst of one name reaches an observer as at most one delivery
// per turn of its main loop, however many signals arrived.

#include "Platform/Host/DBusNotifications.h"
#include "Platform/Sim/VirtualMainLoop.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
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
