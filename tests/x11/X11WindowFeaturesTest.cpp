// The window features as the app assembles them, on the X11 backends of a desktop of their own,
// with Qt on the same display (the snap overlay is a real window there): the snap shortcuts, a
// title-bar drag to an edge (also with a window manager that starts the move late), and
// modifier-drag, with input through XTEST and the results read from the X server. Qt connects to
// one display once, so the program's tests share one desktop.

#include "X11AppFixture.h"

#include "Pierwick/windows/ModifierDragController.h"
#include "Pierwick/windows/SnapController.h"
#include "Pierwick/windows/SnapOverlayPanel.h"
#include "Pierwick/windows/SnapShortcuts.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <unistd.h>

using namespace pierwick;
using namespace pierwick::test;

namespace {
using platform::AXAction;
using platform::AXAttribute;

// xterm sizes itself in character cells: the window manager rounds a size down to a whole cell.
constexpr int kCellSlack = 20;
constexpr int kWidth = 1600, kHeight = 900; // the screen; openbox keeps no panel, so all is visible

xcb_window_t primaryOwner(XDesktop& d) {
    auto r = xcb_get_selection_owner_reply(d.c(), xcb_get_selection_owner(d.c(), XCB_ATOM_PRIMARY), nullptr);
    xcb_window_t owner = r ? r->owner : XCB_NONE;
    std::free(r);
    return owner;
}

// The root's children, bottom to top.
std::vector<xcb_window_t> stacking(XDesktop& d) {
    auto r = xcb_query_tree_reply(d.c(), xcb_query_tree(d.c(), d.root()), nullptr);
    if (!r) return {};
    const xcb_window_t* children = xcb_query_tree_children(r);
    std::vector<xcb_window_t> out(children, children + xcb_query_tree_children_length(r));
    std::free(r);
    return out;
}

// The root's child that holds `window` (the window manager's frame of a client).
xcb_window_t topLevel(XDesktop& d, xcb_window_t window) {
    for (;;) {
        auto r = xcb_query_tree_reply(d.c(), xcb_query_tree(d.c(), window), nullptr);
        if (!r) return XCB_NONE;
        const xcb_window_t parent = r->parent;
        std::free(r);
        if (parent == d.root() || parent == XCB_NONE) return window;
        window = parent;
    }
}

// A frame at `target` as far as the client lets it: the place exact, the size within a cell.
bool lands(const std::optional<XDesktop::Rect>& f, const XDesktop::Rect& target) {
    return f && f->x == target.x && f->y == target.y && f->width <= target.width &&
           f->width > target.width - kCellSlack && f->height <= target.height &&
           f->height > target.height - kCellSlack;
}

// A window of this test's own with the given _NET_WM_WINDOW_TYPE, mapped and managed.
xcb_window_t ownWindow(XDesktop& d, x11::Atom type, XDesktop::Rect r) {
    xcb_connection_t* c = d.c();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, d.root(), static_cast<std::int16_t>(r.x),
                      static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.width),
                      static_cast<std::uint16_t>(r.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    const xcb_atom_t kind = d.atom(type);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, d.atom(x11::Atom::NetWmWindowType), XCB_ATOM_ATOM, 32, 1,
                        &kind);
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, d.atom(x11::Atom::NetWmPid), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    const char* title = x11::kAtomNames[static_cast<std::size_t>(type)].second; // the type's name
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(title)), title);
    xcb_map_window(c, w);
    d.sync();
    EXPECT_TRUE(waitUntil("the new window listed and active", [&] {
        auto list = d.clientList(false);
        return std::count(list.begin(), list.end(), w) > 0 && d.activeWindow() == w;
    }));
    return w;
}

std::string describe(const std::optional<XDesktop::Rect>& f) {
    if (!f) return "gone";
    return std::to_string(f->x) + "," + std::to_string(f->y) + " " + std::to_string(f->width) + "x" +
           std::to_string(f->height);
}

} // namespace

class X11WindowFeatures : public X11AppTest {
  protected:
    static void SetUpTestSuite() {
        shared_ = new XDesktop(XDesktop::Options{kWidth, kHeight, {"#203040", "#602020"}, false, true});
        startQt();
    }
    static void TearDownTestSuite() { endQt(); }

    void SetUp() override {
        // The features' traces tell when the app has answered a press, a release or a key.
        for (const char* category : {SnapController::kTraceCategory, ModifierDragController::kTraceCategory,
                                     SnapShortcuts::kTraceCategory})
            sim.log.traced.insert(category);
        startApp();
        if (IsSkipped() || HasFatalFailure()) return;
        term = desktop->xterms[0].window;
        place(term, {300, 200, 500, 300});
    }

    // Whether the app traced a line holding `text`.
    bool traced(const std::string& text) const {
        return std::any_of(sim.log.entries.begin(), sim.log.entries.end(),
                           [&](const auto& e) { return e.message.find(text) != std::string::npos; });
    }
    // Puts a window at a frame, in front and focused. A busy window manager may answer a write
    // after its time-out: what counts is where the window ends up.
    void place(xcb_window_t window, XDesktop::Rect r) {
        auto& ax = x->accessibility();
        const platform::Element w = windowElement(window);
        ax.setAttributeValue(w, AXAttribute::size,
                             platform::AXGeometry::size({double(r.width), double(r.height)}));
        ax.setAttributeValue(w, AXAttribute::position,
                             platform::AXGeometry::point({double(r.x), double(r.y)}));
        ax.performAction(w, AXAction::raise);
        ASSERT_TRUE(waitUntil("the window at its place", [&] { return lands(desktop->frame(window), r); }))
            << describe(desktop->frame(window));
        ASSERT_TRUE(
            waitUntil("the placed window to be active", [&] { return desktop->activeWindow() == window; }));
    }
    // Lets the server and the window manager act on what was sent for `seconds`, running the loops
    // meanwhile. A bounded wait on purpose: no event says a window manager is done with a pointer
    // motion or a key (it may answer with nothing at all).
    void settle(double seconds = 0.03) {
        desktop->settle([] { return true; }, [this] { pump(); }, seconds, seconds, seconds);
    }
    void expectLands(xcb_window_t window, XDesktop::Rect target) {
        animate();
        EXPECT_TRUE(
            waitUntil("the window at its target", [&] { return lands(desktop->frame(window), target); }))
            << "at " << describe(desktop->frame(window)) << ", not " << describe(target);
    }
    // Drags `term` by its title bar with the left button from `from` to `to` in steps, as a hand
    // does; the window manager sleeps through the first `lateSteps`. Before the last step it has
    // caught up with the pointer, so the app sees that step with the window moved.
    void dragTo(XDesktop::Rect from, XDesktop::Rect to, const std::function<void()>& beforeRelease = {},
                int lateSteps = 0) {
        constexpr int kSteps = 16;
        const auto start = desktop->frame(term);
        ASSERT_TRUE(start);
        auto step = [&](int i) {
            return XDesktop::Rect{from.x + (to.x - from.x) * i / kSteps,
                                  from.y + (to.y - from.y) * i / kSteps, 0, 0};
        };
        desktop->movePointer(from.x, from.y);
        desktop->button(1, true);
        settle();
        desktop->pauseWindowManager(lateSteps > 0);
        for (int i = 1; i <= kSteps; ++i) {
            if (i == lateSteps + 1) desktop->pauseWindowManager(false);
            if (i == kSteps) {
                const auto p = step(i - 1);
                EXPECT_TRUE(waitUntil("the window manager to follow the pointer", [&] {
                    return followed(*start, p.x - from.x, p.y - from.y);
                })) << "the window manager moves the window with the pointer";
            }
            desktop->movePointer(step(i).x, step(i).y);
            settle();
        }
        if (beforeRelease) beforeRelease();
        desktop->button(1, false);
        settle();
    }
    // Whether `term` is where the window manager puts it for the pointer moved by (dx, dy).
    bool followed(const XDesktop::Rect& start, int dx, int dy) {
        auto f = desktop->frame(term);
        return f && f->x == start.x + dx && f->y == start.y + dy;
    }
    SnapOverlayPanel* overlay() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = dynamic_cast<SnapOverlayPanel*>(w)) return panel;
        return nullptr;
    }

    // Keys pressed with the terminal at a known place, and where it must land then.
    struct KeyCase {
        std::string what;
        std::function<void()> keys;
        XDesktop::Rect target;
    };
    void expectEachLands(std::span<const KeyCase> cases) {
        for (auto& c : cases) {
            SCOPED_TRACE(c.what);
            place(term, {300, 200, 500, 300});
            c.keys();
            settle();
            expectLands(term, c.target);
        }
    }

    xcb_window_t term = 0;
};

TEST_F(X11WindowFeatures, SnapShortcutsTileTheFocusedWindow) {
    const KeyCase cases[] = {
        {"Control-Option-Left: the left half",
         [&] {
             desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left});
         },
         {0, 0, kWidth / 2, kHeight}},
        {"Left, then Up while Left is held: the top-left quarter",
         [&] {
             for (auto k : {XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left})
                 desktop->key(k, true);
             settle();
             desktop->key(XKB_KEY_Up, true);
             settle();
             for (auto k : {XKB_KEY_Up, XKB_KEY_Left, XKB_KEY_Alt_L, XKB_KEY_Control_L})
                 desktop->key(k, false);
         },
         {0, 0, kWidth / 2, kHeight / 2}},
        {"Control-Option-Return: the whole screen",
         [&] {
             desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Return});
         },
         {0, 0, kWidth, kHeight}},
    };
    expectEachLands(cases);
}

TEST_F(X11WindowFeatures, ATitleBarDragToTheLeftEdgeShowsTheOverlayAboveTheWindowAndSnaps) {
    SnapOverlayPanel* panel = overlay();
    ASSERT_TRUE(panel);
    const auto panelWindow = static_cast<xcb_window_t>(panel->winId());
    struct Case {
        const char* what;
        int lateSteps;
    } cases[] = {
        {"the window manager follows the pointer at once", 0},
        // The app sees the pointer travel about 95 points, past the give-up distance, before the
        // window moves: a busy window manager.
        {"the window manager starts the move three steps late", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        place(term, {300, 200, 500, 300});
        const auto f = desktop->frame(term);
        ASSERT_TRUE(f);
        bool shown = false, above = false, managed = true, focused = false;
        std::optional<XDesktop::Rect> panelFrame;
        dragTo(
            {f->x + 150, f->y + 8}, {1, 450},
            [&] {
                shown =
                    waitUntil("the overlay to be mapped", [&] { return desktop->isViewable(panelWindow); });
                panelFrame = desktop->frame(panelWindow);
                auto order = stacking(*desktop);
                auto at = [&](xcb_window_t w) {
                    return std::find(order.begin(), order.end(), w) - order.begin();
                };
                above = at(panelWindow) > at(topLevel(*desktop, term));
                auto clients = desktop->clientList(false);
                managed = std::count(clients.begin(), clients.end(), panelWindow) > 0;
                focused = desktop->activeWindow() == term;
            },
            c.lateSteps);
        EXPECT_TRUE(shown) << "the overlay is mapped while the window is dragged to the edge";
        EXPECT_TRUE(above) << "the overlay is above the dragged window";
        EXPECT_FALSE(managed) << "the window manager lists the overlay (a taskbar would show it)";
        EXPECT_TRUE(focused) << "the overlay took the focus";
        ASSERT_TRUE(panelFrame);
        // The left half, inset as every zone preview is.
        const int inset = static_cast<int>(SnapOverlay::kInset);
        EXPECT_EQ(describe(panelFrame),
                  describe(XDesktop::Rect{inset, inset, kWidth / 2 - 2 * inset, kHeight - 2 * inset}));
        expectLands(term, {0, 0, kWidth / 2, kHeight});
        EXPECT_TRUE(
            waitUntil("the overlay to be unmapped", [&] { return !desktop->isViewable(panelWindow); }));
    }
}

TEST_F(X11WindowFeatures, ATitleBarDragEndingInTheMiddleChangesNothing) {
    auto f = desktop->frame(term);
    ASSERT_TRUE(f);
    const auto panelWindow = static_cast<xcb_window_t>(overlay()->winId());
    bool everShown = false;
    dragTo({f->x + 150, f->y + 8}, {f->x + 450, f->y + 158},
           [&] { everShown = desktop->isViewable(panelWindow); });
    ASSERT_TRUE(waitUntil("the window manager to move the window", [&] { return followed(*f, 300, 150); }))
        << "the window manager moves the window";
    const auto dropped = desktop->frame(term);
    // The app's answer to the release settles it.
    EXPECT_TRUE(
        waitUntil("the app's answer to the release", [&] { return traced("release outside every zone"); }));
    animate();
    EXPECT_EQ(describe(desktop->frame(term)), describe(dropped));
    EXPECT_FALSE(everShown);
}

TEST_F(X11WindowFeatures, ControlOptionDragsMoveAndResizeAndThePressesNeverReachTheWindow) {
    auto f = desktop->frame(term);
    ASSERT_TRUE(f);
    ASSERT_EQ(primaryOwner(*desktop), XCB_NONE);
    // A left drag inside the text moves the window with the pointer.
    desktop->drag({XKB_KEY_Control_L, XKB_KEY_Alt_L}, 1, {f->x + 100, f->y + 100, 0, 0},
                  {f->x + 250, f->y + 180, 0, 0}, 8, [&] { settle(); });
    const XDesktop::Rect moved{f->x + 150, f->y + 80, f->width, f->height};
    EXPECT_TRUE(waitUntil("the window at the moved frame", [&] {
        return lands(desktop->frame(term), moved);
    })) << describe(desktop->frame(term));
    EXPECT_EQ(primaryOwner(*desktop), XCB_NONE) << "xterm saw the press and selected text";

    // A right drag near the bottom-right corner resizes from that corner; the top-left stays.
    const XDesktop::Rect start = *desktop->frame(term);
    desktop->drag({XKB_KEY_Control_L, XKB_KEY_Alt_L}, 3,
                  {start.x + start.width - 20, start.y + start.height - 20, 0, 0},
                  {start.x + start.width + 100, start.y + start.height + 60, 0, 0}, 8, [&] { settle(); });
    const XDesktop::Rect grown{start.x, start.y, start.width + 120, start.height + 80};
    EXPECT_TRUE(
        waitUntil("the window at the grown frame", [&] { return lands(desktop->frame(term), grown); }))
        << describe(desktop->frame(term)) << " not " << describe(grown);
}

// The arrows that count are those down when the key went down, in the server's order, however late
// the app handles the press.
TEST_F(X11WindowFeatures, TheArrowsHeldAreThoseOfThePressAsTheServerSawIt) {
    const KeyCase cases[] = {
        // Nothing is handled until every key is in: the app is busy meanwhile.
        {"Left, then Up, then Left let go, all before the app handles the Up press: the top-left quarter",
         [&] {
             for (auto k : {XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left, XKB_KEY_Up})
                 desktop->key(k, true);
             desktop->key(XKB_KEY_Left, false);
             for (auto k : {XKB_KEY_Up, XKB_KEY_Alt_L, XKB_KEY_Control_L})
                 desktop->key(k, false);
         },
         {0, 0, kWidth / 2, kHeight / 2}},
        // The release of a plain Left goes to the terminal, not to the app's grab.
        {"Left typed into the window, then Control-Option-Up: the top half",
         [&] {
             desktop->pressKeys({XKB_KEY_Left});
             settle();
             desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Up});
         },
         {0, 0, kWidth, kHeight / 2}},
    };
    expectEachLands(cases);
}

// An arrow counts while it is down and no longer once it is up, however its release reaches the
// app: while the app's own grab of an arrow is active the server sends it no raw event of that
// arrow's release, and while another client grabs the keyboard no key event comes but the raw one.
TEST_F(X11WindowFeatures, AnArrowCountsExactlyWhileItIsDown) {
    const std::uint32_t modifiers[] = {XKB_KEY_Control_L, XKB_KEY_Alt_L};
    auto hold = [&](bool down) {
        for (auto k : modifiers)
            desktop->key(k, down);
    };
    auto tap = [&](std::uint32_t arrow) {
        desktop->key(arrow, true);
        settle();
        desktop->key(arrow, false);
        settle();
    };
    const XDesktop::Rect left{0, 0, kWidth / 2, kHeight}, right{kWidth / 2, 0, kWidth / 2, kHeight},
        top{0, 0, kWidth, kHeight / 2}, bottom{0, kHeight / 2, kWidth, kHeight / 2};
    std::vector<KeyCase> cases = {
        {"Left down, Up down: the top-left quarter",
         [&] {
             hold(true);
             desktop->key(XKB_KEY_Left, true);
             settle();
             desktop->key(XKB_KEY_Up, true);
             settle();
             for (auto k : {XKB_KEY_Up, XKB_KEY_Left})
                 desktop->key(k, false);
             hold(false);
         },
         {0, 0, kWidth / 2, kHeight / 2}},
        {"Left down and up, then Up: the top half",
         [&] {
             hold(true);
             tap(XKB_KEY_Left);
             tap(XKB_KEY_Up);
             hold(false);
         },
         top},
        {"Right down and up, then Up: the top half",
         [&] {
             hold(true);
             tap(XKB_KEY_Right);
             tap(XKB_KEY_Up);
             hold(false);
         },
         top},
        {"Right down, Left down: the left half",
         [&] {
             hold(true);
             desktop->key(XKB_KEY_Right, true);
             settle();
             desktop->key(XKB_KEY_Left, true);
             settle();
             for (auto k : {XKB_KEY_Left, XKB_KEY_Right})
                 desktop->key(k, false);
             hold(false);
         },
         left},
        {"Right down and up while another client grabs the keyboard, then Up: the top half",
         [&] {
             auto grab =
                 xcb_grab_keyboard_reply(desktop->c(),
                                         xcb_grab_keyboard(desktop->c(), 0, desktop->root(), XCB_CURRENT_TIME,
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                         nullptr);
             ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
             std::free(grab);
             hold(true);
             tap(XKB_KEY_Right);
             xcb_ungrab_keyboard(desktop->c(), XCB_CURRENT_TIME);
             desktop->sync();
             settle();
             tap(XKB_KEY_Up);
             hold(false);
         },
         top},
    };
    // Ten shortcuts in a row, each key and its modifiers down and up 15 ms apart: an arrow of an
    // earlier shortcut still counted would pull the last one's zone to a quarter or the other half.
    const std::pair<std::uint32_t, XDesktop::Rect> arrows[] = {
        {XKB_KEY_Left, left}, {XKB_KEY_Right, right}, {XKB_KEY_Up, top}, {XKB_KEY_Down, bottom}};
    for (int round = 0; round < 20; ++round)
        cases.push_back(
            {"ten shortcuts 15 ms apart, round " + std::to_string(round + 1),
             [&, round] {
                 for (int i = 0; i < 10; ++i) {
                     const std::uint32_t keys[] = {modifiers[0], modifiers[1], arrows[(round + i) % 4].first};
                     for (auto k : keys) {
                         desktop->key(k, true);
                         settle(0.015);
                     }
                     for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) {
                         desktop->key(*k, false);
                         settle(0.015);
                     }
                 }
             },
             arrows[(round + 9) % 4].second});
    expectEachLands(cases);
}

// The snap is for the window that was active at the key press: when it closes before the app
// handles the press, no other window moves.
TEST_F(X11WindowFeatures, ASnapWhoseWindowClosedAfterTheKeyMovesNoOtherWindow) {
    place(term, {300, 200, 500, 300});
    const auto before = desktop->frame(term);
    const xcb_window_t other = desktop->xterms[1].window;
    const auto otherBefore = desktop->frame(other);
    const xcb_window_t doomed = ownWindow(*desktop, x11::Atom::NetWmWindowTypeNormal, {700, 300, 400, 300});
    ASSERT_EQ(desktop->activeWindow(), doomed);
    settle(); // the app has seen it become active
    desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left});
    xcb_destroy_window(desktop->c(), doomed);
    desktop->sync();
    // The window manager hands the focus on before the app handles the key.
    EXPECT_TRUE(waitUntil("the focus to leave the closed window", [&] {
        return desktop->activeWindow() != doomed && desktop->activeWindow() != XCB_NONE;
    }));
    // The app's answer to the key settles it.
    ASSERT_TRUE(waitUntil("the app's answer to the key", [&] { return traced("snap leftHalf: "); }));
    EXPECT_TRUE(traced("snap leftHalf: the window active at the press is gone"));
    animate();
    EXPECT_EQ(describe(desktop->frame(term)), describe(before));
    EXPECT_EQ(describe(desktop->frame(other)), describe(otherBefore));
}

// Dialogs are not dragged to a zone nor moved with the modifiers; the shortcuts still tile them.
TEST_F(X11WindowFeatures, DialogsStayOutOfDragsButTheShortcutsMoveThem) {
    const xcb_window_t dialog = ownWindow(*desktop, x11::Atom::NetWmWindowTypeDialog, {500, 300, 400, 300});
    settle();
    auto f = desktop->frame(dialog);
    ASSERT_TRUE(f);
    const auto panelWindow = static_cast<xcb_window_t>(overlay()->winId());
    bool shown = false;
    term = dialog; // dragTo drags `term`
    dragTo({f->x + 150, f->y + 8}, {1, 450}, [&] { shown = desktop->isViewable(panelWindow); });
    // The app's answer to the press settles it.
    EXPECT_TRUE(waitUntil("the app's answer to the press", [&] { return traced("not a window drag"); }));
    animate();
    EXPECT_FALSE(shown) << "a zone was shown for a dialog";
    const auto dropped = desktop->frame(dialog);
    ASSERT_TRUE(dropped);
    EXPECT_NE(dropped->width, kWidth / 2) << "the dialog was tiled by a drag";

    desktop->drag({XKB_KEY_Control_L, XKB_KEY_Alt_L}, 1, {dropped->x + 100, dropped->y + 100, 0, 0},
                  {dropped->x + 250, dropped->y + 180, 0, 0}, 8, [&] { settle(); });
    EXPECT_TRUE(waitUntil("the app's answer to the modifier press", [&] { return traced("passed on"); }));
    EXPECT_EQ(describe(desktop->frame(dialog)), describe(dropped)) << "modifier-drag moved a dialog";

    desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Right});
    settle();
    animate();
    EXPECT_TRUE(waitUntil("the dialog snapped to the right half", [&] {
        auto now = desktop->frame(dialog);
        return now && now->x == kWidth / 2 && now->y == 0 && now->width == kWidth / 2 &&
               now->height == kHeight;
    })) << describe(desktop->frame(dialog));
    xcb_destroy_window(desktop->c(), dialog);
    desktop->sync();
    settle();
}
