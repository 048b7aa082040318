// Descriptor watches and before-sleep hooks of the main loops without Qt.

#include "Platform/Host/HostMainLoop.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pierwick;

namespace {
// Declared after the loop in both tests, so its descriptors close before the loop is destroyed.
struct Pipe {
    int fds[2];
    // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void write() { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
    // Reads back the one byte of write(). The pipe blocks when empty, so call this only once a
    // byte is there.
    void drain() {
        char c;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
    }
};
} // namespace

TEST(MainLoopWatch, VirtualLoopRunsReadableWatchesAndHooksWhenIdle) {
    sim::VirtualMainLoop loop;
    Pipe pipe;
    std::vector<std::string> ran;
    auto watch = loop.watchReadable(pipe.fds[0], [&] {
        // Until the byte is read the descriptor stays readable, and the watch would be due again.
        pipe.drain();
        ran.push_back("read");
        // Work made by the watch itself still has to run before the hook.
        loop.post([&] { ran.push_back("posted by read"); });
    });
    auto hook = loop.beforeSleep([&] { ran.push_back("hook"); });
    loop.advance(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"hook"}));
    ran.clear();
    pipe.write();
    loop.advance(0);
    // Work first; the hook once nothing is in hand.
    EXPECT_EQ(ran, (std::vector<std::string>{"read", "posted by read", "hook"}));
    loop.cancelWatch(watch);
    loop.cancelWatch(hook);
    ran.clear();
    // This byte leaves the descriptor readable, so only the cancelled watch explains the silence.
    pipe.write();
    loop.advance(1);
    EXPECT_TRUE(ran.empty());
}

TEST(MainLoopWatch, HostLoopWakesForReadableDescriptorsAndRunsHooksBeforeSleeping) {
    host::HostMainLoop loop;
    Pipe pipe;
    int hooks = 0;
    loop.beforeSleep([&] { ++hooks; });
    loop.watchReadable(pipe.fds[0], [&] {
        pipe.drain();
        loop.quit(7);
    });
    // The delay gives the loop time to go to sleep first; the byte then wakes it, and quit(7)
    // becomes the result of run().
    loop.after(0.01, [&] { pipe.write(); });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_GE(hooks, 1);
}
