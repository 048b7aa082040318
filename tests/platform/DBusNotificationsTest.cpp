// Notifications on the session bus: a burst of one name reaches an observer as at most one delivery
// per turn of its main loop, however many signals arrived.

#include "Platform/Host/DBusNotifications.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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
    for (int i = 0; i < kSignals; ++i) ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.burst"));
    ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.done"));

    // The bus is another process: wait for it, bounded.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.runPending();
    }
    ASSERT_TRUE(done);
    // One delivery waits at a time: the loop, turning every 20 ms, hears the burst a few times at most.
    EXPECT_GE(heard, 1);
    EXPECT_LT(heard, kSignals / 10);

    // A signal after the burst was handled is heard again.
    const int before = heard;
    done = false;
    ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.burst"));
    ASSERT_TRUE(sender.post("com.quillmoor.pierwick.test.done"));
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.runPending();
    }
    EXPECT_EQ(heard, before + 1);
}
