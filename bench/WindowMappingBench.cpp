// The app's cost of windows being mapped on X11, every window feature on: bare windows made by the
// bench's own connection, mapped one at a time (each waited for in the window manager's client
// list and until the app is quiet), 20 and then 200 of them on an otherwise empty desktop. Per window:
// instructions a copy of the app under callgrind runs, and the app's CPU with the X server's beside it for
// scale. Usage: window_mapping_bench [executable]

#include "X11AppBench.h"

#include "support/WaitUntil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace pierwick;
using namespace pierwick::bench;

namespace {

// Maps `count` windows, each once the one before is in the client list and the app has handled it
// (it is quiet again: so each window costs what it costs alone, however fast the app keeps up);
// destroys them after `measure` has looked. Returns `measure`'s answer.
template <class F> auto mapWindows(test::XDesktop& d, int count, pid_t app, F measure) {
    std::vector<xcb_window_t> made;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(d.c());
        xcb_create_window(d.c(), XCB_COPY_FROM_PARENT, w, d.root(), 20 + (i % 40) * 10, 20 + (i % 30) * 10,
                          200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string title = "bench window " + std::to_string(i);
        xcb_change_property(d.c(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_map_window(d.c(), w);
        made.push_back(w);
        if (auto listed = test::waitUntil("the window in the client list",
                                          [&] {
                                              auto list = d.clientList(false);
                                              return std::find(list.begin(), list.end(), w) != list.end();
                                          });
            !listed)
            std::fprintf(stderr, "%s\n", listed.message());
        waitQuiet(app, 30);
    }
    auto answer = measure();
    for (xcb_window_t w : made)
        xcb_destroy_window(d.c(), w);
    d.sync();
    if (auto empty = test::waitUntil("an empty client list", [&] { return d.clientList(false).empty(); });
        !empty)
        std::fprintf(stderr, "%s\n", empty.message());
    return answer;
}

} // namespace

int main(int argc, char** argv) {
    const std::string executable = argc > 1 ? argv[1] : PIERWICK_EXECUTABLE;
    const int counts[] = {20, 200};
    PrivateHome home;
    X11AppDesktop x;
    if (!x.ready()) return 0;
    auto& d = x.desktop;

    double appUs[2] = {}, serverUs[2] = {};
    {
        home.seedSettings();
        RunningApp app(executable, home);
        if (!app.running()) return 1;
        ::usleep(500000);
        for (int k = 0; k < 2; ++k) {
            waitQuiet(app.pid);
            const long long a = cpuNs(app.pid), s = cpuNs(d.serverPid());
            mapWindows(d, counts[k], app.pid, [&] {
                waitQuiet(app.pid);
                return 0;
            });
            appUs[k] = static_cast<double>(cpuNs(app.pid) - a) / 1e3 / counts[k];
            serverUs[k] = static_cast<double>(cpuNs(d.serverPid()) - s) / 1e3 / counts[k];
        }
    }
    long long instructions[2] = {-1, -1};
    {
        home.seedSettings();
        CountedApp counted(executable, home);
        if (counted.running()) {
            ::usleep(2000000);
            for (int k = 0; k < 2; ++k) {
                waitQuiet(counted.pid(), 200, 20000);
                counted.zero();
                instructions[k] = mapWindows(d, counts[k], counted.pid(),
                                             [&] {
                                                 waitQuiet(counted.pid(), 200, 60000);
                                                 return counted.instructions();
                                             }) /
                                  counts[k];
            }
        }
    }
    std::printf(
        "window mapping, Xvfb %s with openbox, every window feature on, windows mapped one at a time:\n",
        d.display().c_str());
    for (int k = 0; k < 2; ++k)
        std::printf("  %3d windows: app %lld instructions/window (callgrind), app %.0f us/window, X server "
                    "%.0f us/window\n",
                    counts[k], instructions[k], appUs[k], serverUs[k]);
    std::printf("  per-window instructions at 200 / at 20: %.2f (goal <= 1.3); at 200: goal <= 100000\n",
                static_cast<double>(instructions[1]) / static_cast<double>(instructions[0]));
    return 0;
}
