// The app's cost of pointer motion on X11, every window feature on: 2,000 XTEST motions at 1 kHz
// with no button held, then as many during a left-button drag. Per motion: the app's CPU and, with
// the X server's own CPU beside it for scale (measured in the same phases), and the instructions a
// second copy of the app runs under callgrind.
// Usage: pointer_motion_bench [rounds] [executable]

#include "X11AppBench.h"

#include <xcb/xtest.h>

#include <thread>

using namespace pierwick;
using namespace pierwick::bench;

namespace {

constexpr int kMotions = 2000;

// Moves the pointer `kMotions` times at 1 kHz (back and forth across the middle of the screen).
void move(test::XDesktop& d) {
    const auto start = Clock::now();
    for (int i = 0; i < kMotions; ++i) {
        const int x = 400 + (i % 200) * 2, y = 300 + (i % 100);
        xcb_test_fake_input(d.c(), XCB_MOTION_NOTIFY, 0, 0, d.root(), static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        xcb_flush(d.c());
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * (i + 1)));
    }
    d.sync();
}

// Runs one phase: the motions, with button 1 held around them when `drag`.
void phase(test::XDesktop& d, bool drag, pid_t app) {
    d.movePointer(400, 300);
    if (drag) d.button(1, true);
    move(d);
    if (drag) d.button(1, false);
    waitQuiet(app);
}

struct Cpu {
    std::vector<double> app, server; // µs per motion
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::string executable = argc > 2 ? argv[2] : PIERWICK_EXECUTABLE;
    PrivateHome home;
    X11AppDesktop x;
    if (!x.ready()) return 0;
    auto& d = x.desktop;

    Cpu cpu[2]; // by whether a button is held
    for (int r = 0; r < rounds; ++r) {
        home.seedSettings();
        RunningApp app(executable, home);
        if (!app.running()) {
            std::fprintf(stderr, "the app did not start on %s\n", d.display().c_str());
            return 1;
        }
        ::usleep(500000);
        waitQuiet(app.pid);
        for (bool drag : {false, true}) {
            const long long a = cpuNs(app.pid), s = cpuNs(d.serverPid());
            phase(d, drag, app.pid);
            cpu[drag].app.push_back(static_cast<double>(cpuNs(app.pid) - a) / 1e3 / kMotions);
            cpu[drag].server.push_back(static_cast<double>(cpuNs(d.serverPid()) - s) / 1e3 / kMotions);
        }
    }

    long long instructions[2] = {-1, -1};
    {
        home.seedSettings();
        CountedApp counted(executable, home);
        if (counted.running()) {
            ::usleep(2000000);
            waitQuiet(counted.pid(), 200, 20000);
            for (bool drag : {false, true}) {
                counted.zero();
                phase(d, drag, counted.pid());
                instructions[drag] = counted.instructions();
            }
        }
    }

    std::printf("pointer motion, Xvfb %s with openbox, every window feature on, %d motions at 1 kHz, %d rounds:\n",
                d.display().c_str(), kMotions, rounds);
    for (bool drag : {false, true}) {
        std::printf("  %-16s app %.2f us/motion (median), X server %.2f us/motion; app %lld instructions/motion "
                    "(callgrind)%s\n",
                    drag ? "during a drag:" : "no button held:", median(cpu[drag].app), median(cpu[drag].server),
                    instructions[drag] < 0 ? -1 : instructions[drag] / kMotions,
                    drag ? "" : "  (goal <= 2 us)");
    }
    return 0;
}
