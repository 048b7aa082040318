// The snap shortcut on the X11 backends, against the X server's own round trip. On a desktop of its
// own (Xvfb, openbox, one xterm), in interleaved rounds:
//   bare      a _NET_MOVERESIZE_WINDOW sent from this program's connection → the frame's ConfigureNotify;
//   first     the XTEST press of Left with Control-Option held → the first animation frame's ConfigureNotify;
//   last      the loop turn that writes the frame reaching the target (an eased move's last frames
//             may round to it already) → the ConfigureNotify there; the backend waits for each write.
// The animation's own 0.22 s is not measured: it runs on virtual time, advanced as fast as the
// work allows. Prints the medians and their ratios to the bare round trip.

#include "support/TestServices.h"
#include "x11/XDesktop.h"

#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/WindowAnimator.h"
#include "Platform/X11/X11Desktop.h"
#include "support/SimPlatform.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace pierwick;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 25;
constexpr double kFrame = 1.0 / 60;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Bench {
    test::XDesktop desktop{test::XDesktop::Options{1600, 900, {"#203040"}, false, true}};
    test::SimPlatform sim;
    std::unique_ptr<x11::X11Desktop> x;
    std::optional<platform::Platform> windows;
    std::unique_ptr<test::TestServices> services;
    xcb_window_t client = 0, frame = 0;

    bool open() {
        if (!desktop.failure().empty()) {
            std::fprintf(stderr, "no desktop: %s\n", desktop.failure().c_str());
            return false;
        }
        x = x11::X11Desktop::connect(desktop.display(), sim.loop, sim.log);
        if (!x) return false;
        windows.emplace(x->over(sim.platform, x->workspace()));
        services = std::make_unique<test::TestServices>(*windows);
        SnapShortcuts::shared().isRunning.set(true);
        SnapShortcuts::shared().reload();
        client = desktop.xterms[0].window;
        frame = client;
        for (;;) { // the window manager's frame: the root's child holding the client
            auto r = xcb_query_tree_reply(desktop.c(), xcb_query_tree(desktop.c(), frame), nullptr);
            const xcb_window_t parent = r ? r->parent : XCB_NONE;
            std::free(r);
            if (parent == desktop.root() || parent == XCB_NONE) break;
            frame = parent;
        }
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(desktop.c(), frame, XCB_CW_EVENT_MASK, &mask);
        desktop.sync();
        return true;
    }

    void drain() {
        while (auto* e = xcb_poll_for_event(desktop.c())) std::free(e);
    }
    // Waits for the frame's ConfigureNotify at (`x`, `y`); the moment it was read.
    Clock::time_point configured(int x0, int y0) {
        for (;;) {
            auto* e = xcb_wait_for_event(desktop.c());
            if (!e) return Clock::now();
            const bool hit = (e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY &&
                             reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == frame &&
                             reinterpret_cast<xcb_configure_notify_event_t*>(e)->x == x0 &&
                             reinterpret_cast<xcb_configure_notify_event_t*>(e)->y == y0;
            std::free(e);
            if (hit) return Clock::now();
        }
    }
    // When a ConfigureNotify of the frame at the left half has arrived, the moment it was read.
    std::optional<Clock::time_point> atTarget() {
        std::optional<Clock::time_point> at;
        while (auto* e = xcb_poll_for_event(desktop.c())) {
            if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
                auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                if (c->window == frame && c->x == 0 && c->y == 0 && c->width > 780 && !at) at = Clock::now();
            }
            std::free(e);
        }
        return at;
    }
    void moveResize(int x0, int y0, int width, int height) {
        // North-west gravity, x, y, width and height given, from a pager (source 2).
        desktop.askWindowManager(client, x11::Atom::NetMoveResizeWindow,
                                 {1 | (0xF << 8) | (2 << 12), static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                                  static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
    }
    // The xterm back at its starting frame, with nothing left queued.
    void reset() {
        moveResize(300, 200, 500, 300);
        configured(300, 200);
        desktop.sync();
        drain();
    }

    double bare() {
        reset();
        const auto t0 = Clock::now();
        moveResize(320, 220, 500, 300);
        return seconds(t0, configured(320, 220));
    }

    std::pair<double, double> shortcut() {
        reset();
        desktop.key(XKB_KEY_Control_L, true);
        desktop.key(XKB_KEY_Alt_L, true);
        drain();
        const auto pressed = Clock::now();
        desktop.key(XKB_KEY_Left, true);
        // The first frame goes out on the display link's first tick: virtual time is advanced for it.
        auto& animator = WindowAnimator::shared();
        Clock::time_point first;
        for (bool seen = false; !seen;) {
            sim.loop.advance(0);
            if (animator.running()) sim.loop.advance(kFrame);
            while (auto* e = xcb_poll_for_event(desktop.c())) {
                seen = seen || ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY &&
                                reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == frame);
                std::free(e);
            }
            first = Clock::now();
        }
        for (auto k : {XKB_KEY_Left, XKB_KEY_Alt_L, XKB_KEY_Control_L}) desktop.key(k, false);
        // Frame by frame, each write waited for by the backend: the turn whose write reaches the
        // target (the last frames of an eased move may round to it already) and its notice.
        double last = 0;
        while (animator.running()) {
            desktop.sync();
            drain();
            const auto write = Clock::now();
            sim.loop.advance(kFrame);
            desktop.sync();
            if (auto at = atTarget()) {
                last = seconds(write, *at);
                break;
            }
        }
        while (animator.running()) sim.loop.advance(kFrame);
        return {seconds(pressed, first), last};
    }
};

} // namespace

int main() {
    Bench b;
    if (!b.open()) return 1;
    std::vector<double> bare, first, last;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(b.bare());
        auto [f, l] = b.shortcut();
        first.push_back(f);
        last.push_back(l);
    }
    const double base = median(bare);
    std::printf("snap shortcut on X11, %d interleaved rounds (medians)\n", kRounds);
    std::printf("  bare _NET_MOVERESIZE_WINDOW round trip   %8.3f ms\n", base * 1e3);
    std::printf("  key press -> first frame configured       %8.3f ms  (%.2f x bare)\n", median(first) * 1e3,
                median(first) / base);
    std::printf("  last frame's write -> target configured   %8.3f ms  (%.2f x bare)\n", median(last) * 1e3,
                median(last) / base);
    return 0;
}
