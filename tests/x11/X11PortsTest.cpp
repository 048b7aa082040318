// The X11 backends' window ports against a real window manager and real clients: what they report
// and what they do, checked against what the X server says.

#include "X11Fixture.h"

#include "Platform/GeometryText.h"
#include "Platform/X11/X11Element.h"

#include <algorithm>
#include <csignal>

using namespace pierwick;
using namespace pierwick::test;
using platform::AXError;
using platform::AXGeometry;
using platform::Element;
using platform::Value;

namespace {

using platform::AXAction;
using platform::AXAttribute;
using platform::AXNotification;
using platform::AXSubrole;
// Reads position and size as two attributes and joins them: `a` and `b` are x and y in the first,
// width and height in the second. If either read fails or holds no geometry the result is empty,
// so a caller can wait on has_value() until a window has a frame, or compare two results whole.
std::optional<platform::TopLeftRect> frameOf(platform::Accessibility& ax, const Element& w) {
    auto p = ax.copyAttributeValue(w, AXAttribute::position), s = ax.copyAttributeValue(w, AXAttribute::size);
    if (!p.value || !s.value || !p.value->asGeometry() || !s.value->asGeometry()) return std::nullopt;
    return platform::TopLeftRect{p.value->asGeometry()->a, p.value->asGeometry()->b, s.value->asGeometry()->a,
                                 s.value->asGeometry()->b};
}

// Gives an empty element both when the read fails and when the value is of another kind; a caller
// that needs the button checks the element before pressing it.
Element elementAttribute(platform::Accessibility& ax, const Element& e, AXAttribute attribute) {
    auto v = ax.copyAttributeValue(e, attribute);
    return v.value && v.value->asElement() ? *v.value->asElement() : Element();
}

// Asks through the test's desktop and not through the port, so a port that reports a state the
// manager never set does not pass.
bool hasState(XDesktop& d, xcb_window_t w, x11::Atom state) {
    auto s = d.states(w);
    return std::count(s.begin(), s.end(), d.atom(state)) > 0;
}

// Asks the window manager to maximise the window, as a pager would.
void maximise(XDesktop& d, xcb_window_t window) {
    // In a _NET_WM_STATE message the first word is the action, and 1 adds: a window already
    // maximised stays so, where a toggle would restore it. Both directions go in one message, so
    // the manager gets one change to make instead of two.
    d.askWindowManager(
        window, x11::Atom::NetWmState,
        {1, d.atom(x11::Atom::NetWmStateMaximizedVert), d.atom(x11::Atom::NetWmStateMaximizedHorz)});
}

// Maximised, and done with it: the manager marks the state before it has changed the decorations,
// so the frame fits the screen (1600x900) only then.
bool isMaximised(XDesktop& d, xcb_window_t window) {
    // A window with no frame counts as not maximised, and `f` is tested before it is read. The
    // limits reject a half-done change: a frame still 1602 wide because of its old borders fails
    // although the state is already marked.
    auto f = d.frame(window);
    return hasState(d, window, x11::Atom::NetWmStateMaximizedVert) && f && f->width <= 1600 &&
           f->height <= 900;
}

// xterm sizes itself in character cells: the window manager rounds a size down to a whole cell.
constexpr int kCellSlack = 20;
} // namespace

using X11Ports = X11Test;

// The list's order is compared with the manager's stacking and its details with what the desktop
// knows of each client. The first xterm is raised beforehand so that the front window is a known
// one.
TEST_F(X11Ports, RecordsListTheClientsFrontToBackWithTitlesPidsAndFrames) {
    auto& ax = x->accessibility();
    ASSERT_EQ(ax.performAction(windowElement(desktop->xterms[0].window), AXAction::raise), AXError::success);
    ASSERT_TRUE(waitUntil("the first xterm on top of the stacking order",
                          [&] { return desktop->clientList(true).back() == desktop->xterms[0].window; }));

    auto list = x->windowServer().windowList(false);
    // _NET_CLIENT_LIST_STACKING runs from the bottom up and the port's list from the front back,
    // so the expected numbers are taken in reverse. For the same reason back() is the top window
    // in the wait above.
    auto stacking = desktop->clientList(true);
    std::vector<std::uint32_t> numbers, expected(stacking.rbegin(), stacking.rend());
    for (auto& w : list)
        numbers.push_back(w.number);
    // Whole vectors are compared, so a missing, extra or misplaced window fails here, not only a
    // wrong one in front.
    EXPECT_EQ(numbers, expected);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().number, desktop->xterms[0].window);
    for (const auto& client : desktop->xterms) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& w) { return w.number == client.window; });
        ASSERT_NE(it, list.end());
        EXPECT_EQ(it->title, client.title);
        EXPECT_EQ(it->ownerPid, client.pid);
        EXPECT_EQ(it->ownerName, "XTerm");
        EXPECT_TRUE(it->isOnScreen);
        // The bounds have to be those of the frame with its decorations, as the desktop reads it,
        // not those of the bare client.
        auto f = desktop->frame(client.window);
        ASSERT_TRUE(f);
        EXPECT_EQ(it->bounds,
                  (platform::TopLeftRect{double(f->x), double(f->y), double(f->width), double(f->height)}));
    }
    // Spaces are the desktops: everything is on the first, which is shown.
    auto spaces = x->windowServer().copySpacesForWindows(7, {desktop->xterms[1].window});
    ASSERT_TRUE(spaces && spaces->asArray());
    EXPECT_EQ(*spaces->asArray(), (platform::ValueArray{Value(1)}));
}

// Writes go through the port and each result is checked twice: against the desktop's own reading
// of the frame, and then the port's reading against that.
TEST_F(X11Ports, MoveAndResizeLandAtTheRequestedFrameAndReadBackWhatTheClientAccepted) {
    auto& ax = x->accessibility();
    const xcb_window_t window = desktop->xterms[0].window;
    const Element w = windowElement(window);
    const int pid = desktop->xterms[0].pid;
    std::vector<AXNotification> heard;
    // One observer hears both notices, but moved is registered on the application's element and
    // resized on the window's own, so each way of registering has to deliver.
    auto observer = ax.createObserver(pid, [&](const Element&, AXNotification n) { heard.push_back(n); });
    ASSERT_EQ(ax.addNotification(observer, ax.createApplication(pid), AXNotification::moved),
              AXError::success);
    ASSERT_EQ(ax.addNotification(observer, w, AXNotification::resized), AXError::success);
    // Each write below may wait this long for the manager's answer; one that ran out of time would
    // return cannotComplete and fail its check.
    ax.setMessagingTimeout(w, 2);

    // A maximised window first becomes an ordinary one.
    maximise(*desktop, window);
    ASSERT_TRUE(waitUntil("the window maximised, its frame fitting the screen",
                          [&] { return isMaximised(*desktop, window); }));

    // Size, position and size again; then the frame whole, in one request. (Size first: the window
    // keeps its maximised size when only moved, and a manager may keep a window of the screen's size
    // on the screen, which would make the first move land elsewhere.)
    const std::pair<platform::TopLeftRect, bool> targets[] = {
        {{300, 200, 700, 500}, false}, {{20, 40, 500, 300}, false}, {{60, 80, 600, 400}, true}};
    // The first two targets are written attribute by attribute, the last with setFrame, and all
    // three must meet the same checks. Each starts from where the one before left the window.
    for (auto [target, atOnce] : targets) {
        if (atOnce) {
            EXPECT_EQ(ax.setFrame(w, target), AXError::success);
        } else {
            EXPECT_EQ(ax.setAttributeValue(w, AXAttribute::size, AXGeometry::size(target.size())),
                      AXError::success);
            EXPECT_EQ(ax.setAttributeValue(w, AXAttribute::position, AXGeometry::point(target.origin())),
                      AXError::success);
            EXPECT_EQ(ax.setAttributeValue(w, AXAttribute::size, AXGeometry::size(target.size())),
                      AXError::success);
        }
        // Read straight after the write with no wait in between: success has to mean that the
        // window is already there, not that a request was sent.
        auto f = desktop->frame(window);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->x, target.x);
        EXPECT_EQ(f->y, target.y);
        // The accepted size may fall short of the target by less than a cell's slack but not
        // exceed it: for a target 700 wide, 681 to 700 passes. The position has no such slack and
        // must match exactly.
        EXPECT_LE(f->width, target.width);
        EXPECT_GT(f->width, target.width - kCellSlack);
        EXPECT_LE(f->height, target.height);
        EXPECT_GT(f->height, target.height - kCellSlack);
        // The port is held to what the window got, not to what was asked: once xterm has rounded
        // the size down, repeating the target would be a wrong answer. The two separate attributes
        // and the single frame attribute must agree on it.
        const platform::TopLeftRect seen{double(f->x), double(f->y), double(f->width), double(f->height)};
        EXPECT_EQ(frameOf(ax, w), seen);
        auto read = ax.copyAttributeValue(w, AXAttribute::frame);
        ASSERT_TRUE(read.value && read.value->asGeometry());
        EXPECT_EQ(*read.value->asGeometry(), AXGeometry::rect(seen));
    }
    // No write above asks for the state to be left, so this shows that writing a frame to a
    // maximised window takes it out of that state.
    EXPECT_FALSE(hasState(*desktop, window, x11::Atom::NetWmStateMaximizedVert));
    // The notices may come after the write has returned, hence the wait. At least one of each is
    // asked for and not a count, since several writes move and resize the window.
    EXPECT_TRUE(waitUntil("AXMoved and AXResized", [&] {
        return std::count(heard.begin(), heard.end(), AXNotification::moved) &&
               std::count(heard.begin(), heard.end(), AXNotification::resized);
    }));
}

// A window is read once in a stretch of the loop's work; a move another client made meanwhile is
// read at once, with nothing run on the loop between.
TEST_F(X11Ports, AReadInOneStretchOfWorkShowsWhatAnotherClientChangedMeanwhile) {
    auto& ax = x->accessibility();
    const xcb_window_t window = desktop->xterms[0].window;
    const Element w = windowElement(window);
    auto before = frameOf(ax, w);
    ASSERT_TRUE(before);
    // With no change in between, a second read has to give the same frame as the first.
    EXPECT_EQ(frameOf(ax, w), before);
    // The moves add up, as each starts from the frame last read: the first goes 37 right and 23
    // down, the second 11 left and 5 down from there, 26 and 28 in all. The second round shows
    // that a read made after one change does not hide the next.
    for (auto [dx, dy] : {std::pair{37, 23}, std::pair{-11, 5}}) {
        const int x0 = static_cast<int>(before->x) + dx, y0 = static_cast<int>(before->y) + dy;
        // The first word of _NET_MOVERESIZE_WINDOW packs three things: gravity 1 (north-west, so
        // the point is the frame's corner), bits 8 and 9 to say that x and y are given, and source
        // 2 in bits 12 and up, a pager. Width and height are not flagged, so the size stays.
        desktop->askWindowManager(
            window, x11::Atom::NetMoveResizeWindow,
            {1 | (3 << 8) | (2 << 12), static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0)});
        // The desktop has to see the move first; otherwise the port's read could come before the
        // manager has acted and rightly show the old place.
        ASSERT_TRUE(waitUntil("the other client's move", [&] {
            auto now = desktop->frame(window);
            return now && now->x == x0 && now->y == y0;
        }));
        auto read = frameOf(ax, w);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->origin(), (platform::TopLeftPoint{double(x0), double(y0)}));
        before = read;
    }
}

// A write the manager does not answer within the time-out fails; when the manager gets to it later,
// the trace says so, which tells a busy manager from an answer that went astray.
TEST_F(X11Ports, AWriteAStoppedManagerHandlesLateEndsByTimeOutAndItsLateAnswerIsTraced) {
    auto& ax = x->accessibility();
    const xcb_window_t window = desktop->xterms[0].window;
    const Element w = windowElement(window);
    // Counts the log entries that contain the text, so the comparisons with 1 below also fail when
    // a line is written twice.
    const auto traced = [&](const std::string& text) {
        return std::count_if(log.entries.begin(), log.entries.end(),
                             [&](const auto& e) { return e.message.find(text) != std::string::npos; });
    };
    // Short because the write is meant to run out of time, and the test waits it out in full.
    ax.setMessagingTimeout(w, 0.2);
    auto before = frameOf(ax, w);
    ASSERT_TRUE(before);
    // The frame is read before the manager stops, as the target is reckoned from it. The checks
    // made while it is stopped are EXPECTs, so a failed one still lets the test go on to resume
    // it.
    desktop->pauseWindowManager(true);
    EXPECT_EQ(
        ax.setAttributeValue(w, AXAttribute::position, AXGeometry::point({before->x + 40, before->y + 30})),
        AXError::cannotComplete);
    EXPECT_EQ(traced("by time-out"), 1);
    // Runs the loop before counting, so that a late answer reported too early would be in the log
    // by now.
    pump();
    EXPECT_EQ(traced("handled the requests that ended by time-out"), 0) << "the manager is stopped";
    desktop->pauseWindowManager(false);
    EXPECT_TRUE(waitUntil("the late answer traced",
                          [&] { return traced("handled the requests that ended by time-out") == 1; }));
    // Ending by time-out does not take the request back: it stays with the manager, which carries
    // it out once it runs again. A caller that got cannotComplete may therefore still see the
    // window move.
    EXPECT_TRUE(waitUntil("the late move", [&] {
        auto f = desktop->frame(window);
        return f && f->x == int(before->x) + 40 && f->y == int(before->y) + 30;
    }));
}

// Two cases in which the frame is not simply what the manager keeps: a size that leaving the
// maximised state would lose, and a client whose window is larger than what the user sees of it.
TEST_F(X11Ports, AMaximisedWindowMovedKeepsTheSizeItShowedAndAShadowIsNoPartOfTheFrame) {
    auto& ax = x->accessibility();
    const xcb_window_t window = desktop->xterms[0].window;
    const Element w = windowElement(window);
    ax.setMessagingTimeout(w, 2);
    maximise(*desktop, window);
    ASSERT_TRUE(waitUntil("the window maximised, its frame fitting the screen",
                          [&] { return isMaximised(*desktop, window); }));
    const auto maximised = desktop->frame(window);
    ASSERT_TRUE(maximised);
    // Leaving the state gives back an older, smaller size; the move keeps the one it showed. (Right
    // after leaving the state, openbox at times keeps a window as large as the screen at its edge,
    // so where it lands is not asked here.)
    ax.setAttributeValue(w, AXAttribute::position, AXGeometry::point({40, 30}));
    auto moved = desktop->frame(window);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(hasState(*desktop, window, x11::Atom::NetWmStateMaximizedVert));
    // Compared with the frame read while maximised, less one cell's slack, since xterm rounds the
    // size again when it becomes an ordinary window.
    EXPECT_GT(moved->width, maximised->width - kCellSlack);
    EXPECT_GT(moved->height, maximised->height - kCellSlack);

    // A client that draws its own decorations and a shadow around them, undecorated by openbox.
    xcb_connection_t* c = desktop->c();
    const xcb_window_t own = xcb_generate_id(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, desktop->root(), 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // The shadow's widths are in the order left, right, top, bottom. In the Motif hints the first
    // word, 2, says that the decorations field is given, and that field, the third, is 0 for none.
    const std::uint32_t shadow[4] = {10, 12, 8, 14}, motif[5] = {2, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, desktop->atom(x11::Atom::GtkFrameExtents),
                        XCB_ATOM_CARDINAL, 32, 4, shadow);
    // This property has its own atom as its type too, as Motif clients set it. Both properties are
    // written before the window is mapped, so that the manager finds them when it first takes the
    // window on.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, desktop->atom(x11::Atom::MotifWmHints),
                        desktop->atom(x11::Atom::MotifWmHints), 32, 5, motif);
    xcb_map_window(c, own);
    desktop->sync();
    // Managed once the port's own connection has seen it in the manager's client list.
    const Element drawn = x11::X11Element::make(x11::X11Element::Kind::window, 0, own, 2);
    // Until then the element has no position or size to give, and the writes below would have no
    // frame to start from.
    ASSERT_TRUE(
        waitUntil("the drawn window to have a frame", [&] { return frameOf(ax, drawn).has_value(); }));
    const platform::TopLeftRect target{100, 50, 400, 300};
    EXPECT_EQ(ax.setAttributeValue(drawn, AXAttribute::position, AXGeometry::point(target.origin())),
              AXError::success);
    EXPECT_EQ(ax.setAttributeValue(drawn, AXAttribute::size, AXGeometry::size(target.size())),
              AXError::success);
    // Exact this time, with no slack: this client sets no size hints, so there are no character
    // cells to round to.
    EXPECT_EQ(frameOf(ax, drawn), target);
    auto client = desktop->frame(own);
    ASSERT_TRUE(client);
    // The client's window is the target grown by the shadow on each side: x 100 - 10 = 90, y 50 -
    // 8 = 42, width 400 + 10 + 12 = 422, height 300 + 8 + 14 = 322.
    EXPECT_EQ(client->x, 90);
    EXPECT_EQ(client->y, 42);
    EXPECT_EQ(client->width, 422);
    EXPECT_EQ(client->height, 322);
}

// Goes through the window's buttons and actions as a user of the port would, and looks for the
// effect on the server's side as well as in the port's answers.
TEST_F(X11Ports, CloseMinimiseAndRaiseActOnTheRealWindows) {
    auto& ax = x->accessibility();
    const auto& second = desktop->xterms[1];
    const Element w = windowElement(second.window);
    const auto before = frameOf(ax, w);
    ASSERT_TRUE(before);

    const Element minimise = elementAttribute(ax, w, AXAttribute::minimizeButton);
    ASSERT_TRUE(minimise);
    EXPECT_EQ(ax.performAction(minimise, AXAction::press), AXError::success);
    // Checked without a wait, so the press may report success only once the manager has marked the
    // window hidden. The same holds for the restore below.
    EXPECT_TRUE(hasState(*desktop, second.window, x11::Atom::NetWmStateHidden));
    auto minimised = ax.copyAttributeValue(w, AXAttribute::minimized);
    ASSERT_TRUE(minimised.value && minimised.value->asValue());
    EXPECT_EQ(minimised.value->asValue()->asBool(), true);
    EXPECT_EQ(frameOf(ax, w), before) << "a minimised window reports where it was";
    EXPECT_EQ(ax.setAttributeValue(w, AXAttribute::minimized, Value(false)), AXError::success);
    EXPECT_FALSE(hasState(*desktop, second.window, x11::Atom::NetWmStateHidden));

    const Element first = windowElement(desktop->xterms[0].window);
    EXPECT_EQ(ax.performAction(first, AXAction::raise), AXError::success);
    // Raising also has to make the window the active one, not just put it on top. This is asked at
    // once, while the stacking order is given time to follow.
    EXPECT_EQ(desktop->activeWindow(), desktop->xterms[0].window);
    EXPECT_TRUE(waitUntil("the first xterm on top of the stacking order",
                          [&] { return desktop->clientList(true).back() == desktop->xterms[0].window; }));
    auto focused = ax.copyAttributeValue(first, AXAttribute::focused);
    EXPECT_EQ(focused.value->asValue()->asBool(), true);

    const Element logo = windowElement(desktop->xlogo.window);
    EXPECT_EQ(ax.performAction(elementAttribute(ax, logo, AXAttribute::closeButton), AXAction::press),
              AXError::success);
    // The manager drops the window from its list first; the port learns of it by its own
    // connection, perhaps later, so the element's end gets a wait of its own.
    ASSERT_TRUE(waitUntil("xlogo gone from the client list", [&] {
        auto list = desktop->clientList(false);
        return std::find(list.begin(), list.end(), desktop->xlogo.window) == list.end();
    }));
    EXPECT_TRUE(waitUntil("xlogo's element to be invalid", [&] {
        return ax.copyAttributeValue(logo, AXAttribute::title).error == AXError::invalidUIElement;
    }));
}

// The windows may overlap, so the first xterm is raised and the point taken inside its frame, 30
// right and 60 down from the corner. Whatever lies under it there must not be found.
TEST_F(X11Ports, TheElementAtAPointIsTheFrontWindowThere) {
    auto& ax = x->accessibility();
    const auto& first = desktop->xterms[0];
    ASSERT_EQ(ax.performAction(windowElement(first.window), AXAction::raise), AXError::success);
    auto f = desktop->frame(first.window);
    ASSERT_TRUE(f);
    Element found;
    ASSERT_EQ(ax.copyElementAtPosition(ax.createSystemWide(), f->x + 30.f, f->y + 60.f, found),
              AXError::success);
    std::uint32_t number = 0;
    EXPECT_EQ(ax.windowNumber(found, number), AXError::success);
    EXPECT_EQ(number, first.window);
    auto subrole = ax.copyAttributeValue(found, AXAttribute::subrole);
    ASSERT_TRUE(subrole.value && subrole.value->asSubrole());
    EXPECT_EQ(*subrole.value->asSubrole(), AXSubrole::standardWindow);
    // No client covers this point, though it is on the screen: the answer is noValue, neither the
    // root window nor the nearest one.
    EXPECT_EQ(ax.copyElementAtPosition(ax.createSystemWide(), 1000, 850, found), AXError::noValue);

    // The server's stacking decides, not _NET_CLIENT_LIST_STACKING: fluxbox keeps that list in
    // mapping order whatever it raises. Here the list says the raised window is at the bottom.
    auto stale = desktop->clientList(true);
    // Takes the raised window out of its place and puts it first, which in this bottom-up list
    // means lowest. The other entries keep their order, so the list stays complete and only its
    // order is wrong.
    std::erase(stale, first.window);
    stale.insert(stale.begin(), first.window);
    xcb_change_property(desktop->c(), XCB_PROP_MODE_REPLACE, desktop->root(),
                        desktop->atom(x11::Atom::NetClientListStacking), XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(stale.size()), stale.data());
    xcb_flush(desktop->c());
    ASSERT_TRUE(waitUntil("the stale client list", [&] { return desktop->clientList(true) == stale; }));
    // Both the list and the lookup by point are asked again with the stale property in place;
    // either would name another window as the front one if it followed the property.
    auto list = x->windowServer().windowList(false);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().number, first.window);
    ASSERT_EQ(ax.copyElementAtPosition(ax.createSystemWide(), f->x + 30.f, f->y + 60.f, found),
              AXError::success);
    EXPECT_EQ(ax.windowNumber(found, number), AXError::success);
    EXPECT_EQ(number, first.window);
}

TEST_F(X11Ports, ScreensAndDisplayLinksOfTheServer) {
    auto screens = x->screens().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, (platform::BottomLeftRect{0, 0, 1600, 900}));
    // Nothing here reserves an edge of the screen, as a panel would, so the whole of it is usable.
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame);
    // Xvfb's mode has no timings: the display link ticks at 60 Hz.
    int ticks = 0;
    auto link = x->screens().createDisplayLink(screens[0].displayID, [&] { ++ticks; });
    ASSERT_TRUE(link);
    // The loop's time is virtual: advancing it by one second runs exactly the ticks due in that
    // second, so the count can be exact whatever the machine's load.
    loop.advance(1.0);
    EXPECT_EQ(ticks, 60);
    // After this a further second must leave the count at 60. An id that belongs to no screen gets
    // no link at all.
    x->screens().invalidateDisplayLink(*link);
    loop.advance(1.0);
    EXPECT_EQ(ticks, 60);
    EXPECT_FALSE(x->screens().createDisplayLink(screens[0].displayID + 1, [] {}));
}

TEST_F(X11Ports, WorkspaceListsTheOwnersOfWindowsAndActsOnThem) {
    auto& ws = x->workspace();
    auto apps = ws.runningApplications();
    std::vector<int> pids;
    for (auto& a : apps)
        pids.push_back(a.pid);
    // One entry for each process, in the order xterms first, then xlogo; the names are read by
    // index below and rely on this order.
    EXPECT_EQ(pids, (std::vector<int>{desktop->xterms[0].pid, desktop->xterms[1].pid, desktop->xlogo.pid}));
    EXPECT_EQ(apps[0].name, "XTerm");
    EXPECT_EQ(apps[2].name, "XLogo");

    ASSERT_TRUE(ws.activate(desktop->xterms[1].pid, false));
    EXPECT_EQ(desktop->activeWindow(), desktop->xterms[1].window);
    EXPECT_EQ(ws.frontmostApplication()->pid, desktop->xterms[1].pid);
    // Hiding an application shows in its windows: the manager has them marked hidden, and the
    // application read afresh says so too.
    ASSERT_TRUE(ws.hide(desktop->xterms[1].pid));
    EXPECT_TRUE(hasState(*desktop, desktop->xterms[1].window, x11::Atom::NetWmStateHidden));
    EXPECT_TRUE(ws.application(desktop->xterms[1].pid)->hidden);

    std::vector<int> ended;
    // Registered before the application is ended, so that its notice cannot come before there is
    // anyone to hear it.
    ws.observe(platform::Workspace::Notice::didTerminate,
               [&](const platform::RunningApplication& a) { ended.push_back(a.pid); });
    ASSERT_TRUE(ws.terminate(desktop->xlogo.pid));
    // The whole vector is compared, so the end of another process, or a second notice for this one
    // seen by then, does not pass.
    EXPECT_TRUE(waitUntil("xlogo's end to be reported",
                          [&] { return ended == std::vector<int>{desktop->xlogo.pid}; }));
}

// Once the server is gone every port asked here has to answer with an error or an empty result
// instead of waiting or crashing.
TEST_F(X11Ports, ALostConnectionStopsWithOneLogLineAndNoCrash) {
    auto& ax = x->accessibility();
    const Element w = windowElement(desktop->xterms[0].window);
    bool told = false;
    // The element is made and the callback set while the connection still works; the calls after
    // the loss then use an element that was valid.
    x->onLost([&] { told = true; });
    desktop->killServer();
    EXPECT_TRUE(waitUntil("the lost connection to be reported", [&] { return told; }));
    EXPECT_FALSE(x->isConnected());
    EXPECT_EQ(ax.copyAttributeValue(w, AXAttribute::position).error, AXError::cannotComplete);
    EXPECT_EQ(ax.setAttributeValue(w, AXAttribute::position, AXGeometry::point({1, 1})),
              AXError::cannotComplete);
    EXPECT_TRUE(x->workspace().runningApplications().empty());
    EXPECT_TRUE(x->windowServer().windowList(false).empty());
    EXPECT_FALSE(x->events().createSessionTap(
        platform::EventMask::none,
        [](platform::InputEvent::Type, const platform::InputEvent&) { return false; }));
    pump();
    const auto lines = std::count_if(log.entries.begin(), log.entries.end(),
                                     [](auto& e) { return e.level == platform::LogLevel::Error; });
    // Counted after all the calls above and a run of the loop, so neither a failed call nor a
    // later event may add an error line to the one for the loss itself.
    EXPECT_EQ(lines, 1);
}

// Whether a compositing manager blends translucent windows: openbox does not composite, xfwm4 with
// its compositor on does.
TEST(X11WindowServer, CompositesOnlyWhileACompositingManagerRuns) {
    for (auto [manager, composites] :
         {std::pair(WindowManager::openbox, false), std::pair(WindowManager::xfwm4Compositor, true)}) {
        SCOPED_TRACE(composites ? "xfwm4 compositing" : "openbox");
        XDesktop::Options options;
        options.xtermColours = {};
        options.xlogo = false;
        options.manager = manager;
        // Each round has a server and manager of its own. The connection is declared last and so
        // goes first at the end of the round, before the log, the loop and the display it was
        // given.
        XDesktop desktop(options);
        // Skipping leaves the test at once, so when no server can be started for one manager, the
        // rounds after it are not run either.
        if (desktop.noServer()) GTEST_SKIP() << desktop.failure();
        ASSERT_EQ(desktop.failure(), "");
        sim::VirtualMainLoop loop;
        sim::RecordingLog log;
        auto x = x11::X11Desktop::connect(desktop.display(), loop, log);
        ASSERT_TRUE(x);
        EXPECT_EQ(x->windowServer().composites(), composites);
    }
}

// A bare display of 1600x900 with no clients and no window manager. Set-up opens the display only;
// each test makes its own connection, as whether and when that succeeds is what it is about.
class X11WithoutWindowManager : public X11Test {
  protected:
    XDesktop::Options options() override { return {1600, 900, {}, false, false}; }
    void SetUp() override { openDesktop(); }
};

TEST_F(X11WithoutWindowManager, TheBackendsAreNotOfferedAndSaySoOnce) {
    EXPECT_FALSE(x11::X11Desktop::connect(desktop->display(), loop, log));
    // Must hold before the entry is read, and also shows that the refusal is logged once.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message,
              "The X display has no EWMH window manager; the window features stay off");
    // A display that cannot be opened is refused in the same way, with a line of its own: two in
    // all.
    EXPECT_FALSE(x11::X11Desktop::connect(":999", loop, log));
    EXPECT_EQ(log.entries.size(), 2u);
}

// The test is the window manager: a frame of its own around a client, both listed as EWMH says.
// A window's list entry is kept while nothing about the window changes, and follows what does:
// the frame moved with no word to the client (as a manager may do all through a drag) and a
// new title.
TEST_F(X11WithoutWindowManager, TheWindowListFollowsTheFrameAndTheTitleFromTheirEvents) {
    xcb_connection_t* c = desktop->c();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Makes a window without a border and leaves it unmapped, so that properties can be set before
    // it shows. Its place is relative to `parent`, which for the client is the frame and not the
    // screen.
    auto window = [&](xcb_window_t parent, int x0, int y0, int width, int height) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, static_cast<std::int16_t>(x0),
                          static_cast<std::int16_t>(y0), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        return w;
    };
    auto words = [&](xcb_window_t w, x11::Atom property, xcb_atom_t type, std::vector<std::uint32_t> v) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop->atom(property), type, 32,
                            static_cast<std::uint32_t>(v.size()), v.data());
    };
    auto title = [&](xcb_window_t w, const std::string& text) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop->atom(x11::Atom::NetWmName), XCB_ATOM_STRING,
                            8, static_cast<std::uint32_t>(text.size()), text.data());
    };
    // EWMH has a manager prove it is alive by this property: the root names a window, and that
    // window names itself. With both in place the connection below is accepted although no manager
    // runs.
    const xcb_window_t check = window(desktop->root(), 0, 0, 1, 1);
    words(check, x11::Atom::NetSupportingWmCheck, XCB_ATOM_WINDOW, {check});
    words(desktop->root(), x11::Atom::NetSupportingWmCheck, XCB_ATOM_WINDOW, {check});
    // The sizes fit the extents given next, in the order left, right, top, bottom: 10 + 400 + 10 =
    // 420 across and 20 + 300 + 0 = 320 down.
    const xcb_window_t frame = window(desktop->root(), 100, 100, 420, 320),
                       client = window(frame, 10, 20, 400, 300);
    words(client, x11::Atom::NetFrameExtents, XCB_ATOM_CARDINAL, {10, 10, 20, 0});
    title(client, "before");
    xcb_map_window(c, client);
    xcb_map_window(c, frame);
    words(desktop->root(), x11::Atom::NetClientList, XCB_ATOM_WINDOW, {client});
    // The port connects as another client, so everything above has to have reached the server
    // before it looks.
    desktop->sync();

    x = x11::X11Desktop::connect(desktop->display(), loop, log);
    ASSERT_TRUE(x);
    auto& server = x->windowServer();
    // Asks by the client's number, as the list knows it, not the frame's. A missing entry becomes
    // an empty one, so a check fails on its values instead of reading the front of an empty list.
    auto entry = [&] {
        auto list = server.windowListIncluding(client);
        return list.empty() ? platform::WindowServerWindow{} : list.front();
    };
    EXPECT_EQ(entry().bounds, (platform::TopLeftRect{100, 100, 420, 320}));
    EXPECT_EQ(entry().title, "before");
    loop.advance(0.1);

    const std::uint32_t place[] = {300, 150};
    // Only the frame is moved. The client stays at 10, 20 within it and gets no event of its own,
    // so an entry that listened to the client alone would go on showing 100, 100.
    xcb_configure_window(c, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    desktop->sync();
    EXPECT_TRUE(waitUntil("the entry to show the moved frame", [&] {
        return entry().bounds == platform::TopLeftRect{300, 150, 420, 320};
    })) << platform::text(entry().bounds);
    // Here the client's property changes and no window moves, so the entry has to be renewed by
    // this event too.
    title(client, "after");
    desktop->sync();
    EXPECT_TRUE(waitUntil("the entry to show the new title", [&] { return entry().title == "after"; }))
        << entry().title;
}
