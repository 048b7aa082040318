// The window features on one real window manager (PIERWICK_WM names it: openbox, fluxbox, icewm,
// xfwm4, xfwm4-compositor, metacity; ctest runs one entry per manager), with the clients people
// use: xterm, a GTK 3 window with a header bar (gtk3-demo), Qt windows of our own (resizable,
// fixed-size, a dialog) and a maximised xterm. Each case moves a client by the snap shortcuts, by
// a title-bar drag or by modifier-drag, with input through XTEST, and checks the frame a person
// sees (client + _NET_FRAME_EXTENTS - _GTK_FRAME_EXTENTS) against the target in the work area, and
// that the manager answered each of the app's frame writes: within its time-out, or later (the
// frame is then read again after that answer). Some cases stop the manager for 2 s right after the
// operation, so that the writes wait out their time-out and the manager handles them all at once.
// Every case is recorded in a table printed at the end; with PIERWICK_WM_MATRIX_REPORT=1 the table
// is all there is (no case fails), to measure a manager as it is. One manager session and one Qt
// application for the program; the clients are started once and placed again before each case.

#include "WindowMatrix.h"
#include "X11AppFixture.h"

#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/WindowAnimator.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>

using namespace pierwick;
using namespace pierwick::test;

namespace {

using Rect = XDesktop::Rect;

// The arrow modifiers on each manager: its default key bindings hold some of Ctrl+Alt+arrows
// (openbox's test configuration binds no keys), so the snap shortcuts take keys it leaves free.
struct ManagerKeys {
    WindowManager manager;
    ModifierKeys modifiers;
    std::vector<std::uint32_t> keysyms;
    const char* name;
};
const ManagerKeys kKeys[] = {
    {WindowManager::openbox,
     ModifierKeys::control | ModifierKeys::option,
     {XKB_KEY_Control_L, XKB_KEY_Alt_L},
     "Ctrl+Alt"},
    // Ctrl+Alt, Super and Ctrl+Super with Left and Right switch workspaces.
    {WindowManager::fluxbox,
     ModifierKeys::shift | ModifierKeys::command,
     {XKB_KEY_Shift_L, XKB_KEY_Super_L},
     "Shift+Super"},
    // Ctrl+Alt with Left, Right and Down switch workspaces; a Super key held alone opens its menus
    // (Win95Keys), so Ctrl+Super with Left or Right never reaches the app.
    {WindowManager::icewm,
     ModifierKeys::shift | ModifierKeys::option,
     {XKB_KEY_Shift_L, XKB_KEY_Alt_L},
     "Shift+Alt"},
    // Ctrl+Alt+arrows switch workspaces.
    {WindowManager::xfwm4,
     ModifierKeys::control | ModifierKeys::command,
     {XKB_KEY_Control_L, XKB_KEY_Super_L},
     "Ctrl+Super"},
    {WindowManager::xfwm4Compositor,
     ModifierKeys::control | ModifierKeys::command,
     {XKB_KEY_Control_L, XKB_KEY_Super_L},
     "Ctrl+Super"},
    // Ctrl+Alt+Left and Right switch workspaces; Super+arrows tile and maximise.
    {WindowManager::metacity,
     ModifierKeys::control | ModifierKeys::command,
     {XKB_KEY_Control_L, XKB_KEY_Super_L},
     "Ctrl+Super"},
};
// Modifier-drag keeps its default, Ctrl+Alt with a button, which no manager binds.
const std::vector<std::uint32_t> kDragKeys{XKB_KEY_Control_L, XKB_KEY_Alt_L};
const std::vector<std::uint32_t> kMaximizeKeys{XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Return};

enum class Kind { xterm, gtk, qt, fixed, maximized, dialog };
struct TestClient {
    const char* name;
    Kind kind;
    XDesktop::Client client;
};

enum class Zone { leftHalf, rightHalf, topLeft, topRight, maximize };

// A zone's frame in the work area, top-left coordinates: the left and the lower parts take the
// larger share of an odd side.
Rect zoneFrame(Zone z, const Rect& a) {
    const int hw = (a.width + 1) / 2, hh = (a.height + 1) / 2, top = a.height - hh;
    switch (z) {
    case Zone::leftHalf:
        return {a.x, a.y, hw, a.height};
    case Zone::rightHalf:
        return {a.x + hw, a.y, a.width - hw, a.height};
    case Zone::topLeft:
        return {a.x, a.y, hw, top};
    case Zone::topRight:
        return {a.x + hw, a.y, a.width - hw, top};
    case Zone::maximize:
        return a;
    }
    return a;
}

std::optional<WindowManager> managerUnderTest() {
    const char* name = std::getenv("PIERWICK_WM");
    return WindowManagerSession::named(name ? name : "openbox");
}

// The trace categories PIERWICK_DEBUG names ("x11,snapping"): each case then prints the traces it
// wrote, as the app writes them to its log.
std::set<std::string> tracedCategories() {
    std::set<std::string> names;
    std::stringstream list(std::getenv("PIERWICK_DEBUG") ? std::getenv("PIERWICK_DEBUG") : "");
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.insert(name);
    return names;
}

bool reportOnly() {
    const char* v = std::getenv("PIERWICK_WM_MATRIX_REPORT");
    return v && *v && std::string(v) != "0";
}

class WindowMatrixTest : public X11AppTest {
  protected:
    static inline std::vector<TestClient> clients_;
    static inline std::unique_ptr<WindowMatrix> matrix_;
    static inline const ManagerKeys* keys_ = nullptr;
    std::size_t caseStart_ = 0; // the first trace of the case under way

    static void SetUpTestSuite() {
        const auto manager = managerUnderTest();
        if (!manager) return;
        for (const auto& k : kKeys)
            if (k.manager == *manager) keys_ = &k;
        matrix_ = std::make_unique<WindowMatrix>(WindowManagerSession::of(*manager).name, keys_->name);
        XDesktop::Options options;
        options.xtermColours = {};
        options.xlogo = false;
        options.manager = *manager;
        shared_ = new XDesktop(options);
        if (!shared_->failure().empty()) return;
        const XDesktop::Environment qtClient{{"QT_QPA_PLATFORM", "xcb"}};
        const std::string window = PIERWICK_TEST_WINDOW;
        struct Start {
            const char* name;
            Kind kind;
            std::vector<std::string> argv;
            std::string title;
            XDesktop::Environment environment;
        } starts[] = {
            {"xterm",
             Kind::xterm,
             {"xterm", "-T", "matrix-xterm", "-geometry", "80x24+200+150"},
             "matrix-xterm",
             {}},
            {"gtk",
             Kind::gtk,
             {"gtk3-demo", "--run=headerbar"},
             "Welcome to Facebook - Log in, sign up or learn more",
             {{"GDK_BACKEND", "x11"}}},
            {"qt", Kind::qt, {window, "resizable", "matrix-qt"}, "matrix-qt", qtClient},
            {"fixed", Kind::fixed, {window, "fixed", "matrix-fixed"}, "matrix-fixed", qtClient},
            {"max-xterm",
             Kind::maximized,
             {"xterm", "-T", "matrix-max-xterm", "-geometry", "80x24+260+200"},
             "matrix-max-xterm",
             {}},
            {"dialog", Kind::dialog, {window, "dialog", "matrix-dialog"}, "matrix-dialog", qtClient},
        };
        for (auto& s : starts) {
            auto client = shared_->startClient(s.argv, s.title, s.environment);
            if (!client) return;
            shared_->watch(client->window);
            clients_.push_back({s.name, s.kind, *client});
        }
        startQt();
    }
    static void TearDownTestSuite() {
        if (matrix_) matrix_->print(std::cout);
        clients_.clear();
        endQt();
    }

    void SetUp() override {
        ASSERT_TRUE(managerUnderTest()) << "PIERWICK_WM names no manager the tests know";
        sim.log.traced = tracedCategories();
        startApp([this] { app->services.preferences().snapArrowModifiers.set(keys_->modifiers); });
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(clients_.size(), 6u) << desktop->failure();
        auto& shortcuts = app->services.get<SnapShortcuts>();
        ASSERT_TRUE(shortcuts.isRunning.get());
        const auto failed = shortcuts.failed.get();
        std::string taken;
        for (const auto& f : failed)
            taken += " " + f;
        ASSERT_TRUE(failed.empty()) << "keys with " << keys_->name << " are taken on this manager:" << taken;
        // The keys were grabbed above (each grab is answered before the start returns); the start's
        // traces are printed as its own, not with the first case's.
        printTraces("the start");
    }
    // Lets the server, the manager and the app act on what was sent, until the windows are quiet.
    bool settle(
        const std::function<bool()>& done = [] { return false; }, double quiet = 0.05,
        double longQuiet = 0.3) {
        return desktop->settle(
            done, [this] { pump(); }, quiet, longQuiet);
    }
    // Asks the manager, as a pager does, to show the window at `start`; waits until it is there, or
    // for the windows to be quiet.
    void requestVisibleFrame(xcb_window_t w, Rect start) {
        const auto f = desktop->visibleFrame(w);
        const auto frame = desktop->frame(w);
        if (f && frame) {
            // The request is for the frame, shadow included.
            Rect r{start.x - (f->x - frame->x), start.y - (f->y - frame->y),
                   start.width + frame->width - f->width, start.height + frame->height - f->height};
            desktop->requestFrame(w, r);
        }
        settle([&] {
            auto now = desktop->visibleFrame(w);
            return now && now->x == start.x && now->y == start.y;
        });
    }

    // Puts a client at `start` (a maximised one stays maximised), in front and focused; answers
    // the frame it ends with. A manager may keep a window from a place: the case starts where it is.
    Rect prepare(const TestClient& c, Rect start) {
        const xcb_window_t w = c.client.window;
        if (c.kind == Kind::maximized) {
            desktop->requestMaximized(w, true);
            settle([&] { return desktop->isMaximized(w); });
        } else {
            if (desktop->isMaximized(w)) desktop->requestMaximized(w, false);
            requestVisibleFrame(w, start);
        }
        desktop->requestActive(w);
        settle([&] { return desktop->activeWindow() == w; });
        caseStart_ = log.entries.size();
        return desktop->visibleFrame(w).value_or(Rect{});
    }

    // Increments of the client's size (WM_NORMAL_HINTS), at least 1.
    std::pair<int, int> increments(xcb_window_t w) {
        auto h = desktop->words(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
        if (h.size() < 11 || !(h[0] & (1 << 6))) return {1, 1};
        return {std::max(1, int(h[9])), std::max(1, int(h[10]))};
    }

    // What was read for a case, so a failure says why.
    std::string readings(xcb_window_t w) {
        auto join = [](const std::vector<std::uint32_t>& v) {
            std::string s;
            for (auto x : v)
                s += (s.empty() ? "" : ",") + std::to_string(x);
            return s.empty() ? std::string("none") : s;
        };
        auto frame = desktop->frame(w);
        return "frame with extents " + (frame ? WindowMatrix::text(*frame) : "gone") +
               "; _NET_FRAME_EXTENTS " +
               join(desktop->words(w, x11::Atom::NetFrameExtents, XCB_ATOM_CARDINAL)) +
               "; _GTK_FRAME_EXTENTS " +
               join(desktop->words(w, x11::Atom::GtkFrameExtents, XCB_ATOM_CARDINAL)) + "; work area " +
               WindowMatrix::text(desktop->workArea()) + "; maximised " +
               (desktop->isMaximized(w) ? "yes" : "no");
    }

    // The traces the case wrote, when PIERWICK_DEBUG asks for them.
    void printTraces(const std::string& what) {
        if (sim.log.traced.empty()) return;
        std::cout << "traces of " << what << ":\n";
        for (auto* recorded : {&log, &sim.log}) {
            for (const auto& e : recorded->entries)
                std::cout << "  [" << e.category << "] " << e.message << "\n";
            recorded->entries.clear();
        }
    }

    // Checks the client against `target` once the windows are quiet, and records the case.
    // `managerChoice`, asked when the window is off target, says why that is the manager's own
    // choice, or nothing.
    void expectAt(const TestClient& c, const std::string& operation, Rect target,
                  const std::function<std::optional<std::string>()>& managerChoice = {}) {
        const xcb_window_t w = c.client.window;
        auto [wi, hi] = increments(w);
        if (c.kind == Kind::fixed) wi = hi = 1;
        const auto onTarget = [&] {
            return WindowMatrix::compare(desktop->visibleFrame(w), target, wi, hi).onTarget;
        };
        settle(onTarget);
        // A manager that answers late acts on the frame after that: it is read again once the
        // answer has come and the windows are quiet.
        if (expectNoWriteTimedOut(c, operation)) settle(onTarget);
        auto outcome = WindowMatrix::compare(desktop->visibleFrame(w), target, wi, hi);
        printTraces(std::string(c.name) + " " + operation);
        if (!outcome.onTarget && managerChoice)
            if (auto why = managerChoice()) outcome = WindowMatrix::managerChoice(*why);
        if (!outcome.onTarget) outcome.detail += " (" + readings(w) + ")";
        matrix_->record(c.name, operation, outcome);
        if (!reportOnly()) {
            EXPECT_TRUE(outcome.onTarget) << c.name << ", " << operation << ": off by (dx,dy,dw,dh) "
                                          << outcome.cell << ": " << outcome.detail;
        }
    }

    // A zone's target for a client: a fixed-size window keeps its size at the zone's top-left.
    Rect target(const TestClient& c, Zone z, const Rect& start) {
        Rect r = zoneFrame(z, desktop->workArea());
        if (c.kind == Kind::fixed) r.width = start.width, r.height = start.height;
        return r;
    }

    static const TestClient& clientOf(Kind kind) {
        return *std::find_if(clients_.begin(), clients_.end(),
                             [&](const TestClient& c) { return c.kind == kind; });
    }

    // Each frame write the case made has ended on an answer of the manager, not by waiting out the
    // time-out (its traces say so): a manager that keeps a window elsewhere than asked (a window as
    // large as the work area, or one reaching past the screen's edge, kept on it) answers too. A
    // manager too busy to answer within the time-out (a loaded machine) handles the request later,
    // and the app traces that answer: such a time-out is the manager's, and is printed, not failed.
    // One whose answer never comes fails. Answers whether a late answer came.
    bool expectNoWriteTimedOut(const TestClient& c, const std::string& operation) {
        const auto timeOuts = [&] {
            std::vector<std::string> out;
            for (std::size_t i = std::min(caseStart_, log.entries.size()); i < log.entries.size(); ++i) {
                const std::string& m = log.entries[i].message;
                // The late answer's line names the time-out too: it is looked for first.
                if (m.find("handled the requests that ended by time-out") != std::string::npos)
                    out.clear();
                else if (m.find("by time-out") != std::string::npos)
                    out.push_back(m);
            }
            return out;
        };
        if (!timeOuts().empty()) settle([&] { return timeOuts().empty(); }, 0, 2.0);
        std::string timedOut;
        for (const auto& m : timeOuts())
            timedOut += "\n  " + m;
        bool late = false;
        for (std::size_t i = std::min(caseStart_, log.entries.size()); i < log.entries.size(); ++i)
            if (log.entries[i].message.find("handled the requests that ended by time-out") !=
                std::string::npos) {
                std::cout << c.name << ", " << operation << ": " << log.entries[i].message << "\n";
                late = true;
            }
        if (!reportOnly()) {
            EXPECT_EQ(timedOut, "") << c.name << ", " << operation
                                    << ": frame writes waited out the time-out";
        }
        return late;
    }

    // Runs a snap's delayed move and its animation as the running app does when the manager does not
    // answer: the first frame's write holds the app's loop until its time-out, by when the animation
    // is past its end, and the end frame is written next. (The writes are held here while the
    // animation runs on virtual time, then made in order.)
    void animateWithWritesHeld() {
        auto& writes = *sim.serialQueues.made.at(WindowAnimator::kQueueLabel);
        writes.hold();
        animate();
        writes.release();
        pump();
    }

    // How the app's placement traces about `w` begin.
    static std::string placeTraceOf(xcb_window_t w) {
        char window[16];
        std::snprintf(window, sizeof window, "0x%x", w);
        return std::string("place ") + window + ": ";
    }

    // The frame writes the case made of `w`, as the app traced them: what the caller asked for
    // ("position", "size", "position and size", "position, carrying the size asked before", "size,
    // carrying the position asked before") and the client size the request carried.
    struct Write {
        std::string asked;
        int width = 0, height = 0;
    };
    std::vector<Write> writesOf(xcb_window_t w) {
        const std::regex line("^" + placeTraceOf(w) +
                              "asked for ([^;]*); .*_NET_MOVERESIZE_WINDOW north-west x y width height "
                              "-?[0-9]+,-?[0-9]+ ([0-9]+)x([0-9]+)$");
        std::vector<Write> writes;
        std::smatch m;
        for (std::size_t i = std::min(caseStart_, log.entries.size()); i < log.entries.size(); ++i)
            if (std::regex_match(log.entries[i].message, m, line))
                writes.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
        return writes;
    }

    // The writes of a case the manager answered late, all at once and in the order they were made,
    // recorded as the operation's "-writes" cell: each position write that follows a size write
    // carries the size just asked for (an older one would land last), and once the window has the
    // size it ends with it never shows another (recorded since `recordSizes`).
    void expectWritesInOrder(const TestClient& c, const std::string& operation) {
        std::string fault;
        int followed = 0;
        const auto writes = writesOf(c.client.window);
        for (std::size_t i = 1; i < writes.size(); ++i) {
            const Write &size = writes[i - 1], &position = writes[i];
            if ((size.asked.rfind("size", 0) != 0 && size.asked != "position and size") ||
                position.asked.rfind("position", 0) != 0 || position.asked == "position and size")
                continue;
            ++followed;
            if (position.width != size.width || position.height != size.height)
                fault += "a position write carried " + std::to_string(position.width) + "x" +
                         std::to_string(position.height) + " after a size write asked for " +
                         std::to_string(size.width) + "x" + std::to_string(size.height) + "; ";
        }
        if (followed == 0) fault += "no position write followed a size write; ";
        const auto sizes = desktop->recordedSizes();
        std::string seen;
        for (const auto& [width, height] : sizes)
            seen += " " + std::to_string(width) + "x" + std::to_string(height);
        if (!sizes.empty()) {
            auto reached = std::find(sizes.begin(), sizes.end(), sizes.back());
            if (std::any_of(reached, sizes.end(), [&](const auto& size) { return size != sizes.back(); }))
                fault += "the size went back after it was reached:" + seen + "; ";
        }
        recordWrites(c, operation + "-writes", fault);
    }

    // Recorded as the operation's "-after" cell: once a write of `c` has ended on the frame last asked
    // for (the manager answered it), nothing more is sent for the window, a late answer to an
    // earlier write included.
    void expectNothingAfterTheLastFrame(const TestClient& c, const std::string& operation) {
        const std::string of = placeTraceOf(c.client.window);
        std::optional<std::size_t> asked, ended;
        std::string fault;
        for (std::size_t i = std::min(caseStart_, log.entries.size()); i < log.entries.size(); ++i) {
            const std::string& m = log.entries[i].message;
            if (m.rfind(of, 0) != 0) continue;
            if (m.rfind(of + "asked for ", 0) == 0) {
                asked = i;
                ended.reset();
            } else if (asked && !ended && m.rfind(of + "done after ", 0) == 0) {
                ended = i;
            } else if (ended && m.find("sent again") != std::string::npos) {
                fault += "after the window reached the frame last asked for: " + m + "; ";
            }
        }
        recordWrites(c, operation + "-after", fault);
    }

    // Records a cell about what the app wrote: ok, or wrong for `fault`.
    void recordWrites(const TestClient& c, const std::string& cell, const std::string& fault) {
        const WindowMatrix::Outcome outcome = fault.empty() ? WindowMatrix::Outcome{true, "ok", ""}
                                                            : WindowMatrix::Outcome{false, "wrong", fault};
        matrix_->record(c.name, cell, outcome);
        if (!reportOnly()) {
            EXPECT_TRUE(outcome.onTarget) << c.name << ", " << cell << ": " << fault;
        }
    }

    // Puts a client in the maximised state, in front and focused; answers the frame it ends with.
    Rect prepareMaximized(const TestClient& c) {
        const xcb_window_t w = c.client.window;
        desktop->requestMaximized(w, true);
        settle([&] { return desktop->isMaximized(w); });
        desktop->requestActive(w);
        settle([&] { return desktop->activeWindow() == w; });
        caseStart_ = log.entries.size();
        return desktop->visibleFrame(w).value_or(Rect{});
    }

    // A modifier-drag move's expectation: moved by (dx, dy) at the size it had. icewm and metacity
    // keep a window as large as the work area where they put it, whoever asks: a maximised window,
    // out of that state at its size, stays.
    void expectModifierMove(const TestClient& c, const std::string& operation, const Rect& start, int dx,
                            int dy, bool wasMaximized) {
        const Rect moved{start.x + dx, start.y + dy, start.width, start.height};
        expectAt(c, operation, moved, [&]() -> std::optional<std::string> {
            const xcb_window_t w = c.client.window;
            if (!wasMaximized || desktop->isMaximized(w)) return std::nullopt;
            const auto before = desktop->visibleFrame(w);
            requestVisibleFrame(w, moved);
            const auto after = desktop->visibleFrame(w);
            if (!before || !after || after->x != before->x || after->y != before->y) return std::nullopt;
            return "the manager keeps a window as large as the work area at " + WindowMatrix::text(*after) +
                   " when a pager asks for " + WindowMatrix::text(moved);
        });
    }

    void pressArrows(const std::vector<std::uint32_t>& arrows) {
        for (auto k : keys_->keysyms)
            desktop->key(k, true);
        for (auto a : arrows) {
            desktop->key(a, true);
            pump();
        }
        for (auto it = arrows.rbegin(); it != arrows.rend(); ++it)
            desktop->key(*it, false);
        for (auto it = keys_->keysyms.rbegin(); it != keys_->keysyms.rend(); ++it)
            desktop->key(*it, false);
    }

    // Where a person grabs the title bar: the middle of the manager's title bar, or of the header
    // bar a GTK window draws itself.
    std::optional<Rect> titleBar(xcb_window_t w) {
        auto v = desktop->visibleFrame(w);
        auto e = desktop->words(w, x11::Atom::NetFrameExtents, XCB_ATOM_CARDINAL);
        if (!v) return std::nullopt;
        const int top = e.size() == 4 ? int(e[2]) : 0;
        return Rect{v->x + v->width / 2, v->y + (top > 4 ? top / 2 : 20), 0, 0};
    }

    // Drags with `button` from `from` to `to` in steps as a hand does, waiting at each step for the
    // window to follow (a tenth of a second at most: it may not, at an edge or when the manager
    // holds it), then for the windows to be quiet after the release. The press waits until the
    // server finds the window uppermost where it lands. With `follows`, the hand also waits before
    // the release for a window that has not moved at all yet: a GTK header bar starts the manager's
    // move only when the client has read the motion, and a release that comes first leaves it where
    // it was.
    void drag(xcb_window_t w, const std::vector<std::uint32_t>& modifiers, int button, Rect from, Rect to,
              bool follows = false) {
        ASSERT_TRUE(settle([&] { return desktop->uppermostAt(w, from.x, from.y); }, 0))
            << "another window stays above the press at " << from.x << "," << from.y;
        const auto pressed = desktop->frame(w);
        auto before = pressed;
        const auto movedFrom = [&](const std::optional<Rect>& then) {
            auto now = desktop->frame(w);
            return now && then &&
                   (now->x != then->x || now->y != then->y || now->width != then->width ||
                    now->height != then->height);
        };
        constexpr int steps = 16;
        int calls = 0; // the last call comes before the release
        desktop->drag(modifiers, button, from, to, steps, [&] {
            settle([&] { return movedFrom(before); }, 0, 0.1);
            if (++calls > steps && follows && !movedFrom(pressed))
                settle([&] { return movedFrom(pressed); }, 0, 1.0);
            before = desktop->frame(w);
        });
        settle();
    }
};

TEST_F(WindowMatrixTest, SnapShortcutsPutTheFrameOnTheZoneOfTheWorkArea) {
    struct Case {
        const char* operation;
        std::vector<std::uint32_t> arrows; // empty: the maximise shortcut
        Zone zone;
    } cases[] = {
        {"keys-left", {XKB_KEY_Left}, Zone::leftHalf},
        {"keys-right", {XKB_KEY_Right}, Zone::rightHalf},
        {"keys-quarter", {XKB_KEY_Left, XKB_KEY_Up}, Zone::topLeft},
        {"keys-max", {}, Zone::maximize},
    };
    for (const auto& c : clients_)
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + k.operation);
            const Rect start = prepare(c, {300, 250, 640, 400});
            if (k.arrows.empty())
                desktop->pressKeys(kMaximizeKeys);
            else
                pressArrows(k.arrows);
            animate();
            expectAt(c, k.operation, target(c, k.zone, start));
        }
}

// A manager stopped right after the operation and going on 2 s later (as on a loaded machine)
// finds every write the app made meanwhile, each having waited out its time-out, and handles them
// in order: the window still ends on the zone.
TEST_F(WindowMatrixTest, AManagerThatAnswersLateStillPutsTheWindowOnTheZone) {
    struct Case {
        const char* operation;
        std::vector<std::uint32_t> arrows; // empty: the maximise shortcut
        bool drag;                         // by the title bar to the left edge
        Zone zone;
    } cases[] = {
        {"late-left", {XKB_KEY_Left}, false, Zone::leftHalf},
        {"late-quarter", {XKB_KEY_Left, XKB_KEY_Up}, false, Zone::topLeft},
        {"late-max", {}, false, Zone::maximize},
        {"late-drag", {}, true, Zone::leftHalf},
    };
    for (Kind kind : {Kind::xterm, Kind::qt, Kind::maximized})
        for (const auto& k : cases) {
            // A window the manager maximised: it leaves that state first, in a request of its own.
            if (kind == Kind::maximized && std::string(k.operation) != "late-left") continue;
            const TestClient& c = clientOf(kind);
            const xcb_window_t w = c.client.window;
            SCOPED_TRACE(std::string(c.name) + " " + k.operation);
            const Rect start = prepare(c, {300, 250, 640, 400});
            if (k.drag) {
                const auto grab = titleBar(w);
                ASSERT_TRUE(grab);
                drag(w, {}, 1, *grab, {0, desktop->workArea().y + desktop->workArea().height / 2, 0, 0},
                     true);
            } else if (k.arrows.empty()) {
                desktop->pressKeys(kMaximizeKeys);
            } else {
                pressArrows(k.arrows);
            }
            desktop->recordSizes(w);
            desktop->pauseWindowManagerFor(2);
            animateWithWritesHeld();
            ASSERT_TRUE(waitUntil("the manager to go on", [&] { return !desktop->windowManagerPaused(); }));
            expectAt(c, k.operation, target(c, k.zone, start));
            if (kind != Kind::maximized) expectWritesInOrder(c, k.operation);
        }
}

// A maximised window whose manager stops just before the operation and goes on 2 s later: the
// first writes (leaving the maximised state, the first steps) wait out their time-out, the later
// ones are answered, and the manager's late answer to the first ones comes after them. The window
// ends where the operation took it, and nothing is sent for it once it has reached the last frame
// asked for: a Right snap, and a modifier-drag move that the manager goes on during.
TEST_F(WindowMatrixTest, AMaximisedWindowWhoseManagerStopsBeforeTheOperationEndsWhereItWasTaken) {
    constexpr int dx = -300, dy = 200;
    for (Kind kind : {Kind::maximized, Kind::qt}) {
        const TestClient& c = clientOf(kind);
        const xcb_window_t w = c.client.window;
        {
            SCOPED_TRACE(std::string(c.name) + " stopped-right");
            const Rect start = prepareMaximized(c);
            desktop->recordSizes(w);
            desktop->pauseWindowManagerFor(2);
            pressArrows({XKB_KEY_Right});
            animateWithWritesHeld();
            ASSERT_TRUE(waitUntil("the manager to go on", [&] { return !desktop->windowManagerPaused(); }));
            expectAt(c, "stopped-right", target(c, Zone::rightHalf, start));
            expectNothingAfterTheLastFrame(c, "stopped-right");
        }
        {
            SCOPED_TRACE(std::string(c.name) + " stopped-mod-move");
            const Rect start = prepareMaximized(c);
            const Rect from{start.x + start.width / 2, start.y + start.height / 2, 0, 0};
            ASSERT_TRUE(settle([&] { return desktop->uppermostAt(w, from.x, from.y); }, 0));
            desktop->pauseWindowManagerFor(2);
            // The whole move reaches the app while the manager is stopped; the button is let go once
            // it goes on (a release while it is stopped ends the drag where the pointer was when the
            // app last saw it).
            constexpr int steps = 16;
            int calls = 0;
            desktop->drag(kDragKeys, 1, from, {from.x + dx, from.y + dy, 0, 0}, steps, [&] {
                if (++calls <= steps) return;
                EXPECT_TRUE(
                    waitUntil("the manager to go on", [&] { return !desktop->windowManagerPaused(); }));
                settle();
            });
            settle();
            expectModifierMove(c, "stopped-mod-move", start, dx, dy, true);
            expectNothingAfterTheLastFrame(c, "stopped-mod-move");
        }
    }
}

TEST_F(WindowMatrixTest, AShadedWindowTakesItsZoneOnceUnshaded) {
    const TestClient& c = clientOf(Kind::xterm);
    const xcb_window_t w = c.client.window;
    const Rect start = prepare(c, {300, 250, 640, 400});
    desktop->requestShaded(w, true);
    if (!settle([&] { return desktop->isShaded(w); })) {
        matrix_->record(c.name, "shaded-left",
                        WindowMatrix::managerChoice("the manager does not shade the window"));
        return;
    }
    // icewm gives the focus to another window when one is shaded; the shortcut is for the focused one.
    // (Activating a shaded window unshades it on metacity: only when it lost the focus.)
    if (desktop->activeWindow() != w) desktop->requestActive(w);
    if (!settle([&] { return desktop->activeWindow() == w && desktop->isShaded(w); })) {
        matrix_->record(c.name, "shaded-left",
                        WindowMatrix::managerChoice("the manager does not focus a shaded window"));
        desktop->requestShaded(w, false);
        settle([&] { return !desktop->isShaded(w); });
        return;
    }
    pressArrows({XKB_KEY_Left});
    animate();
    settle();
    desktop->requestShaded(w, false);
    settle([&] { return !desktop->isShaded(w); });
    expectAt(c, "shaded-left", target(c, Zone::leftHalf, start));
}

TEST_F(WindowMatrixTest, AHeaderBarWindowKeepsItsZoneWhenAnotherIsActivated) {
    // GTK draws a smaller shadow around a window without focus, and changes its extents with it.
    const TestClient& c = clientOf(Kind::gtk);
    const xcb_window_t other = clientOf(Kind::xterm).client.window;
    const Rect start = prepare(c, {300, 250, 640, 400});
    pressArrows({XKB_KEY_Left});
    animate();
    const Rect zone = target(c, Zone::leftHalf, start);
    settle(
        [&] { return WindowMatrix::compare(desktop->visibleFrame(c.client.window), zone, 1, 1).onTarget; });
    desktop->requestActive(other);
    settle([&] { return desktop->activeWindow() == other; });
    expectAt(c, "left-unfocused", zone);
}

TEST_F(WindowMatrixTest, TitleBarDragsSnapStandardWindowsAndLeaveDialogsWhereDropped) {
    struct Case {
        const char* operation;
        bool fromTop; // the title bar in the top 24 pixels of the work area
        bool toCorner;
        Zone zone;
    } cases[] = {
        {"drag-left", false, false, Zone::leftHalf},
        {"drag-corner", false, true, Zone::topRight},
        {"drag-top", true, false, Zone::leftHalf},
    };
    for (const auto& c : clients_)
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + k.operation);
            const Rect area = desktop->workArea();
            const Rect start = prepare(c, {300, k.fromTop ? area.y : 250, 640, 400});
            const auto grab = titleBar(c.client.window);
            ASSERT_TRUE(grab);
            const Rect end =
                k.toCorner ? Rect{desktop->width() - 1, 60, 0, 0} : Rect{0, area.y + area.height / 2, 0, 0};
            drag(c.client.window, {}, 1, *grab, end, c.kind != Kind::maximized);
            const auto dropped = desktop->visibleFrame(c.client.window);
            animate();
            if (c.kind == Kind::maximized && dropped && dropped->x == start.x && dropped->y == start.y &&
                desktop->isMaximized(c.client.window)) {
                printTraces(std::string(c.name) + " " + k.operation);
                matrix_->record(c.name, k.operation,
                                WindowMatrix::managerChoice(
                                    "the manager does not move a maximised window by its title bar"));
            } else if (c.kind == Kind::dialog)
                expectAt(c, k.operation, dropped.value_or(Rect{}));
            else
                expectAt(c, k.operation, target(c, k.zone, start));
        }
}

TEST_F(WindowMatrixTest, ModifierDragsMoveAndResizeStandardWindowsAndLeaveDialogsAlone) {
    constexpr int dx = 100, dy = 60;
    for (const auto& c : clients_) {
        {
            SCOPED_TRACE(std::string(c.name) + " move");
            const Rect start = prepare(c, {300, 250, 640, 400});
            drag(c.client.window, kDragKeys, 1, {start.x + start.width / 2, start.y + start.height / 2, 0, 0},
                 {start.x + start.width / 2 + dx, start.y + start.height / 2 + dy, 0, 0});
            animate();
            // A move keeps the size exactly; a dialog stays.
            const bool moves = c.kind != Kind::dialog;
            expectModifierMove(c, "mod-move", start, moves ? dx : 0, moves ? dy : 0,
                               c.kind == Kind::maximized);
        }
        {
            SCOPED_TRACE(std::string(c.name) + " resize");
            const Rect start = prepare(c, {300, 250, 640, 400});
            // From the lower-right quarter: the top-left corner stays, the size follows the pointer.
            drag(c.client.window, kDragKeys, 3,
                 {start.x + start.width * 3 / 4, start.y + start.height * 3 / 4, 0, 0},
                 {start.x + start.width * 3 / 4 - dx, start.y + start.height * 3 / 4 - dy, 0, 0});
            animate();
            const bool resizes = c.kind != Kind::dialog && c.kind != Kind::fixed;
            expectAt(c, "mod-resize",
                     {start.x, start.y, start.width - (resizes ? dx : 0), start.height - (resizes ? dy : 0)});
        }
    }
}

} // namespace
