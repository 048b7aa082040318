// The app's cost of pointer motion on X11, every window feature on: 2,000 XTEST motions at 1 kHz
// with no button held, then as many during a left-button drag from the empty desktop, then as many
// with the button pressed inside a window and the pointer kept within the distance at which drag
// snapping gives the press up (a text selection: each motion is compared with the window's frame).
// Per motion: the app's CPU and, with the X server's own CPU beside it for scale (measured in the
// same phases), and the instructions a second copy of the app runs under callgrind; the press in a
// window also as a ratio to the press on the empty desktop.
// Usage: pointer_motion_bench [rounds] [executable]

#include "X11AppBench.h"

#include <xcb/xtest.h>

#include <thread>

using namespace pierwick;
using namespace pierwick::bench;

namespace {

constexpr int kMotions = 2000;
constexpr int kWindowX = 1000, kWindowY = 450; // the xterm's place, away from the empty desktop's motions

enum Phase { noButton, desktopPress, windowPress, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"no button held:", "desktop press:", "window press:"};

// Moves the pointer `kMotions` times at 1 kHz: back and forth across the empty middle of the screen,
// or, in the window, around a point 10 to 32 points from the press.
void move(test::XDesktop& d, Phase phase) {
    const auto start = Clock::now();
    for (int i = 0; i < kMotions; ++i) {
        const int x = phase == windowPress ? kWindowX + 110 + i % 20 : 400 + (i % 200) * 2;
        const int y = phase == windowPress ? kWindowY + 100 + i % 10 : 300 + (i % 100);
        xcb_test_fake_input(d.c(), XCB_MOTION_NOTIFY, 0, 0, d.root(), static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        xcb_flush(d.c());
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * (i + 1)));
    }
    d.sync();
}

// Runs one phase: the motions, with button 1 held around them from a press on the desktop or in
// the window.
void phase(test::XDesktop& d, Phase phase, pid_t app) {
    if (phase == windowPress)
        d.movePointer(kWindowX + 100, kWindowY + 100);
    else
        d.movePointer(400, 300);
    if (phase != noButton) d.button(1, true);
    move(d, phase);
    if (phase != noButton) d.button(1, false);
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
    const std::string title = "pierwick-bench-window";
    if (!d.startClient({"xterm", "-T", title, "-geometry",
                        "80x24+" + std::to_string(kWindowX) + "+" + std::to_string(kWindowY), "-e", "cat"},
                       title)) {
        std::fprintf(stderr, "no xterm on %s\n", d.display().c_str());
        return 1;
    }

    Cpu cpu[kPhases];
    for (int r = 0; r < rounds; ++r) {
        home.seedSettings();
        RunningApp app(executable, home);
        if (!app.running()) {
            std::fprintf(stderr, "the app did not start on %s\n", d.display().c_str());
            return 1;
        }
        ::usleep(500000);
        waitQuiet(app.pid);
        for (int p = 0; p < kPhases; ++p) {
            const long long a = cpuNs(app.pid), s = cpuNs(d.serverPid());
            phase(d, Phase(p), app.pid);
            cpu[p].app.push_back(static_cast<double>(cpuNs(app.pid) - a) / 1e3 / kMotions);
            cpu[p].server.push_back(static_cast<double>(cpuNs(d.serverPid()) - s) / 1e3 / kMotions);
        }
    }

    long long instructions[kPhases] = {-1, -1, -1};
    {
        home.seedSettings();
        CountedApp counted(executable, home);
        if (counted.running()) {
            ::usleep(2000000);
            waitQuiet(counted.pid(), 200, 20000);
            for (int p = 0; p < kPhases; ++p) {
                counted.zero();
                phase(d, Phase(p), counted.pid());
                instructions[p] = counted.instructions();
            }
        }
    }

    std::printf(
        "pointer motion, Xvfb %s with openbox, every window feature on, %d motions at 1 kHz, %d rounds:\n",
        d.display().c_str(), kMotions, rounds);
    for (int p = 0; p < kPhases; ++p) {
        std::printf(
            "  %-16s app %.2f us/motion (median), X server %.2f us/motion; app %lld instructions/motion "
            "(callgrind)%s\n",
            kPhaseNames[p], median(cpu[p].app), median(cpu[p].server),
            instructions[p] < 0 ? -1 : instructions[p] / kMotions, p == noButton ? "  (goal <= 2 us)" : "");
    }
    if (instructions[desktopPress] > 0 && instructions[windowPress] >= 0)
        std::printf("  window press / desktop press: %.2fx instructions, %.2fx app CPU (goal <= 1.2x)\n",
                    double(instructions[windowPress]) / double(instructions[desktopPress]),
                    median(cpu[windowPress].app) / median(cpu[desktopPress].app));
    return 0;
}
