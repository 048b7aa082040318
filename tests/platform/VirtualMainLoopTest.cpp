/*
 * Checks a main loop whose clock moves only through advance(), so the order of timers is exact and
 * no test waits. Callbacks note that they ran, and may add or cancel timers while the loop is
 * advancing.
 */
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

using pierwick::sim::VirtualMainLoop;

TEST(VirtualMainLoop, RunsWorkInTimeOrderAndOnlyWhenDue) {
    VirtualMainLoop loop;
    std::vector<std::string> ran;
    loop.after(0.5, [&] { ran.push_back("b@0.5"); });
    loop.after(0.2, [&] { ran.push_back("a@0.2"); });
    // During a callback the clock shows the timer's own due time, not the end of the advance:
    // 0.300000 is cut to "0.3".
    auto tick = loop.repeating(
        0.3, [&] { ran.push_back("tick@" + std::to_string(loop.nowMonotonic()).substr(0, 3)); });
    loop.post([&] { ran.push_back("posted"); });
    loop.advance(0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted"}));
    // The clock goes from 0.1 to 0.65, past 0.2, 0.3, 0.5 and 0.6.
    loop.advance(0.55);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "a@0.2", "tick@0.3", "b@0.5", "tick@0.6"}));
    loop.cancel(tick);
    loop.advance(10);
    EXPECT_EQ(ran.size(), 5u);
    EXPECT_DOUBLE_EQ(loop.nowMonotonic(), 10.65);
}

TEST(VirtualMainLoop, WorkCanScheduleAndCancelMoreWork) {
    VirtualMainLoop loop;
    int ticks = 0, nested = 0;
    pierwick::platform::TimerId repeating = 0;
    // The callback needs its own id, which exists only after repeating() returns, so the variable
    // is declared first and captured by reference.
    repeating = loop.repeating(1, [&] {
        if (++ticks == 3) loop.cancel(repeating);
    });
    loop.after(0, [&] { loop.after(0, [&] { ++nested; }); });
    loop.advance(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}
