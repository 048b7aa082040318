// The snap shortcut on X11, against the X server's own round trip. On a desktop of its own (Xvfb,
// openbox, one xterm), in interleaved rounds:
//   bare      a _NET_MOVERESIZE_WINDOW sent from this program's connection → the frame's ConfigureNotify;
//   first     the XTEST press of Left with Control-Option held → the first animation frame's ConfigureNotify,
//             read when the loop turn that wrote it has ended, and as it reached another client
//             watching from a thread of its own (what the app does after the write not counted);
//   last      the loop turn that writes the frame reaching the target (an eased move's last frames
//             may round to it already) → the ConfigureNotify there; the backend waits for each write.
// These run the window features in this process on the X11 backends, on virtual time advanced as
// fast as the work allows (the animation's own 0.22 s and the display link's wait are not
// measured); the app has handled what came before the press, as a running app has. Then, from
// outside: the built app runs on the same desktop and this program, an X client like any other,
// times its XTEST press to the first frame's ConfigureNotify, the display link's real wait included,
// against the bare round trip again. Prints the medians and their ratios to the bare round trip,
// with a plain round trip (no window manager in it) for scale.
// Usage: snap_latency_bench [executable]

#include "BenchProcess.h"
#include "support/TestServices.h"
#include "x11/XDesktop.h"

#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/WindowAnimator.h"
#include "Platform/X11/X11Desktop.h"
#include "support/SimPlatform.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace pierwick;
using namespace pierwick::bench;

namespace {

// Another X client watching the frame from a thread of its own: when each of its ConfigureNotify
// events arrived, whatever the bench's main thread is doing then.
class Watcher {
  public:
    bool start(const std::string& display, xcb_window_t frame) {
        c_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c_)) return false;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, frame, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        thread_ = std::thread([this, frame] {
            while (!stop_) {
                pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
                ::poll(&fd, 1, 50);
                while (auto* e = xcb_poll_for_event(c_)) {
                    const auto now = Clock::now();
                    if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY &&
                        reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == frame) {
                        std::lock_guard lock(mutex_);
                        seen_.push_back(now);
                    }
                    std::free(e);
                }
            }
        });
        return true;
    }
    ~Watcher() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (c_) xcb_disconnect(c_);
    }
    // When the first ConfigureNotify after `since` arrived.
    std::optional<Clock::time_point> firstAfter(Clock::time_point since) {
        std::lock_guard lock(mutex_);
        for (auto t : seen_)
            if (t > since) return t;
        return std::nullopt;
    }

  private:
    xcb_connection_t* c_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Clock::time_point> seen_;
};

constexpr int kRounds = 25, kOutsideRounds = 15;
constexpr double kFrame = 1.0 / 60;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct Bench {
    test::XDesktop desktop{test::XDesktop::Options{1600, 900, {"#203040"}, false, true}};
    test::SimPlatform sim;
    std::unique_ptr<x11::X11Desktop> x;
    std::optional<platform::Platform> windows;
    std::unique_ptr<test::TestServices> services;
    xcb_window_t client = 0, frame = 0;
    Watcher watcher;

    bool open() {
        if (!desktop.failure().empty()) {
            std::fprintf(stderr, "no desktop: %s\n", desktop.failure().c_str());
            return false;
        }
        x = x11::X11Desktop::connect(desktop.display(), sim.loop, sim.log);
        if (!x) return false;
        windows.emplace(x->over(sim.platform, x->workspace()));
        services = std::make_unique<test::TestServices>(*windows);
        auto& shortcuts = services->get<SnapShortcuts>();
        shortcuts.isRunning.set(true);
        shortcuts.reload();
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
        return watcher.start(desktop.display(), frame);
    }

    void drain() {
        while (auto* e = xcb_poll_for_event(desktop.c()))
            std::free(e);
    }
    // Waits (at most a second) for a ConfigureNotify of the frame that `hit` accepts; the moment it
    // was read, none when it did not come.
    template <class Hit> std::optional<Clock::time_point> configured(const Hit& hit) {
        const auto end = Clock::now() + std::chrono::seconds(1);
        for (;;) {
            while (auto* e = xcb_poll_for_event(desktop.c())) {
                const auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                const bool found =
                    (e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY && c->window == frame && hit(*c);
                std::free(e);
                if (found) return Clock::now();
            }
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            pollfd fd{xcb_get_file_descriptor(desktop.c()), POLLIN, 0};
            if (left <= 0 || ::poll(&fd, 1, left) <= 0) return std::nullopt;
        }
    }
    Clock::time_point configured(int x0, int y0) {
        return configured([&](const xcb_configure_notify_event_t& c) { return c.x == x0 && c.y == y0; })
            .value_or(Clock::now());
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
                                 {1 | (0xF << 8) | (2 << 12), static_cast<std::uint32_t>(x0),
                                  static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)});
    }
    // The xterm back at its starting frame, with nothing left queued here; the window features in
    // this process, when they run, have handled what that brought them.
    void reset() {
        moveResize(300, 200, 500, 300);
        configured(300, 200);
        desktop.sync();
        drain();
        if (x) sim.loop.advance(0);
    }

    // A round trip that no other client takes part in (GetInputFocus), for scale.
    double plain() {
        const auto t0 = Clock::now();
        desktop.sync();
        return seconds(t0, Clock::now());
    }

    double bare() {
        reset();
        const auto t0 = Clock::now();
        moveResize(320, 220, 500, 300);
        return seconds(t0, configured(320, 220));
    }

    struct Shortcut {
        double first = 0, firstSeen = 0, last = 0;
    };
    Shortcut shortcut() {
        reset();
        desktop.key(XKB_KEY_Control_L, true);
        desktop.key(XKB_KEY_Alt_L, true);
        drain();
        sim.loop.advance(0);
        const auto pressed = Clock::now();
        desktop.key(XKB_KEY_Left, true);
        // The first frame goes out on the display link's first tick: virtual time is advanced for it.
        auto& animator = services->get<WindowAnimator>();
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
        for (auto k : {XKB_KEY_Left, XKB_KEY_Alt_L, XKB_KEY_Control_L})
            desktop.key(k, false);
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
        while (animator.running())
            sim.loop.advance(kFrame);
        const auto seen = watcher.firstAfter(pressed);
        return {seconds(pressed, first), seen ? seconds(pressed, *seen) : 0, last};
    }

    // The window features of this process stop (their keys are let go) so that the app can take them.
    void close() {
        services.reset();
        windows.reset();
        x.reset();
    }

    // From outside, the app running: the XTEST press of Left with Control-Option held → the first
    // ConfigureNotify of the frame away from where it was; then the animation is let finish.
    std::optional<double> outside(pid_t app) {
        reset();
        desktop.key(XKB_KEY_Control_L, true);
        desktop.key(XKB_KEY_Alt_L, true);
        waitQuiet(app, 20);
        drain();
        const auto pressed = Clock::now();
        desktop.key(XKB_KEY_Left, true); // the press, and a round trip that overlaps the app's work
        const auto first =
            configured([](const xcb_configure_notify_event_t& c) { return c.x != 300 || c.y != 200; });
        for (auto k : {XKB_KEY_Left, XKB_KEY_Alt_L, XKB_KEY_Control_L})
            desktop.key(k, false);
        configured(
            [](const xcb_configure_notify_event_t& c) { return c.x == 0 && c.y == 0 && c.width > 780; });
        waitQuiet(app, 20);
        if (!first) return std::nullopt;
        return seconds(pressed, *first);
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string executable = argc > 1 ? argv[1] : PIERWICK_EXECUTABLE;
    PrivateHome home;
    Bench b;
    if (!b.open()) return 1;
    std::vector<double> plain, bare, first, firstSeen, last;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(b.plain());
        bare.push_back(b.bare());
        const auto s = b.shortcut();
        first.push_back(s.first);
        firstSeen.push_back(s.firstSeen);
        last.push_back(s.last);
    }
    const double base = median(bare);
    std::printf("snap shortcut on X11, %d interleaved rounds (medians)\n", kRounds);
    std::printf("  bare _NET_MOVERESIZE_WINDOW round trip   %8.3f ms\n", base * 1e3);
    std::printf("  plain round trip (GetInputFocus)          %8.3f ms  (%.2f x bare)\n", median(plain) * 1e3,
                median(plain) / base);
    std::printf("  key press -> first frame configured       %8.3f ms  (%.2f x bare; read when the writing "
                "turn ended)\n",
                median(first) * 1e3, median(first) / base);
    std::printf(
        "  key press -> first frame configured       %8.3f ms  (%.2f x bare; as it reached another client)\n",
        median(firstSeen) * 1e3, median(firstSeen) / base);
    std::printf("  last frame's write -> target configured   %8.3f ms  (%.2f x bare)\n", median(last) * 1e3,
                median(last) / base);

    b.close();
    test::EnvironmentScope environment(
        {{"DISPLAY", b.desktop.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"PIERWICK_DESKTOP", std::nullopt}});
    home.seedSettings();
    RunningApp app(executable, home);
    if (!app.running()) {
        std::fprintf(stderr, "the app did not start on %s\n", b.desktop.display().c_str());
        return 1;
    }
    waitQuiet(app.pid, 200, 10000);
    std::vector<double> outsideBare, outsideFirst;
    for (int round = 0; round < kOutsideRounds; ++round) {
        outsideBare.push_back(b.bare());
        if (auto f = b.outside(app.pid)) outsideFirst.push_back(*f);
    }
    const double bareOutside = median(outsideBare), firstOutside = median(outsideFirst);
    std::printf("from outside, the app running (%zu of %d rounds moved; medians)\n", outsideFirst.size(),
                kOutsideRounds);
    std::printf("  bare _NET_MOVERESIZE_WINDOW round trip   %8.3f ms\n", bareOutside * 1e3);
    std::printf(
        "  key press -> first frame configured       %8.3f ms  (%.2f x bare; goal <= %.3f ms: one display "
        "frame + 3 x bare)\n",
        firstOutside * 1e3, firstOutside / bareOutside, (kFrame + 3 * bareOutside) * 1e3);
    return outsideFirst.empty() ? 1 : 0;
}
