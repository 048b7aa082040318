// Frame writes that a late window manager answers after their time-out, on a manager of the test's
// own that answers exactly when the test says (ScriptedWindowManager): what a write carries from
// the frame last asked for its window, what the late answer sends, and that nothing else is sent.
// Writes the manager holds end by their (short) time-out whatever the machine's load; writes it
// answers have a time-out long enough never to end by it.

#include "ScriptedWindowManager.h"
#include "X11Fixture.h"

#include "Platform/GeometryText.h"

#include <algorithm>
#include <unistd.h>
#include <utility>

using namespace pierwick;
using namespace pierwick::test;
using platform::AXAttribute;
using platform::AXError;
using platform::AXGeometry;
using platform::Element;
using Request = ScriptedWindowManager::Request;
using XRect = XDesktop::Rect;

namespace {

// As openbox draws them: a border and a title bar, and no border once maximised.
constexpr ScriptedWindowManager::Extents kNormal{1, 1, 20, 5}, kMaximized{0, 0, 20, 0};
constexpr float kHeld = 0.1f, kAnswered = 5.0f;

class X11LateAnswer : public X11Test {
  protected:
    XDesktop::Options options() override {
        XDesktop::Options o;
        o.windowManager = false;
        o.xtermColours = {};
        o.xlogo = false;
        return o;
    }
    void beforeConnect() override {
        manager.emplace(desktop->display(), kNormal, kMaximized);
        ASSERT_EQ(manager->failure(), "");
    }

    // A window of the test's own with its client at `client`, managed; answers its element.
    struct Window {
        xcb_window_t id;
        Element element;
    };
    Window open(XRect client) {
        auto* c = desktop->c();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, desktop->root(), static_cast<std::int16_t>(client.x),
                          static_cast<std::int16_t>(client.y), static_cast<std::uint16_t>(client.width),
                          static_cast<std::uint16_t>(client.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop->atom(x11::Atom::NetWmPid),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, w);
        xcb_flush(c);
        Element found;
        EXPECT_TRUE(waitUntil("the window among the app's", [&] {
            auto& ax = x->accessibility();
            auto windows = ax.copyAttributeValue(ax.createApplication(::getpid()), AXAttribute::windows);
            if (!windows.value || !windows.value->asArray()) return false;
            for (auto& e : *windows.value->asArray()) {
                std::uint32_t number = 0;
                if (ax.windowNumber(*e.asElement(), number) == AXError::success && number == w)
                    found = *e.asElement();
            }
            return bool(found);
        }));
        return {w, found};
    }

    AXError position(const Window& w, int px, int py, float timeout) {
        auto& ax = x->accessibility();
        ax.setMessagingTimeout(w.element, timeout);
        return ax.setAttributeValue(w.element, AXAttribute::position,
                                    AXGeometry::point({double(px), double(py)}));
    }
    AXError size(const Window& w, int width, int height, float timeout) {
        auto& ax = x->accessibility();
        ax.setMessagingTimeout(w.element, timeout);
        return ax.setAttributeValue(w.element, AXAttribute::size,
                                    AXGeometry::size({double(width), double(height)}));
    }
    // A step of an animation: the whole frame in one write.
    AXError step(const Window& w, XRect f, float timeout) {
        auto& ax = x->accessibility();
        ax.setMessagingTimeout(w.element, timeout);
        return ax.setFrame(w.element, {double(f.x), double(f.y), double(f.width), double(f.height)});
    }
    // The end of an animation: the whole frame, then the position again.
    void frame(const Window& w, XRect f, float timeout) {
        step(w, f, timeout);
        position(w, f.x, f.y, timeout);
    }

    std::size_t traced(const std::string& text) {
        return std::count_if(log.entries.begin(), log.entries.end(),
                             [&](const auto& e) { return e.message.find(text) != std::string::npos; });
    }
    // Lets the manager answer everything held, and waits until the app has heard its late answer.
    void answerLate() {
        const std::string late = "handled the requests that ended by time-out, the last";
        const std::size_t before = traced(late);
        manager->hold(false);
        EXPECT_TRUE(waitUntil("the late answer", [&] { return traced(late) > before; }));
    }
    // The _NET_MOVERESIZE_WINDOW requests about `w` the manager was sent from the `from`th request
    // on, once the app has taken in what the server sent it, run it, and the server has passed on
    // what the app sent then.
    std::vector<Request> moveResizes(const Window& w, std::size_t from = 0) {
        auto& ax = x->accessibility();
        const auto roundTrip = [&] {
            ax.copyAttributeValue(ax.createApplication(::getpid()), AXAttribute::windows);
        };
        roundTrip();
        pump();
        roundTrip();
        const auto all = manager->received();
        std::vector<Request> out;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].kind == Request::Kind::moveResize && all[i].window == w.id) out.push_back(all[i]);
        return out;
    }

    std::optional<ScriptedWindowManager> manager;
};

// The client's size inside a frame of the normal extents.
int clientWidth(int frameWidth) {
    return frameWidth - int(kNormal[0] + kNormal[1]);
}
int clientHeight(int frameHeight) {
    return frameHeight - int(kNormal[2] + kNormal[3]);
}

// The manager handles an animation's earlier step just as the end frame's write ends by time-out:
// the window shows the step's size then, neither the one it had nor the one asked, and the position
// write that follows still carries the end frame's size.
TEST_F(X11LateAnswer, TheLastWriteCarriesTheEndFrameWhenTheManagerWakesAsTheEndFramesWriteTimesOut) {
    const Window w = open({100, 100, 400, 300});
    const XRect end{0, 0, 802, 625};
    // The first request for the end frame's size has the manager answer all before it.
    manager->answerBefore([id = w.id, width = clientWidth(end.width), height = clientHeight(end.height),
                           woken = false](const Request& r) mutable {
        return r.kind == Request::Kind::moveResize && r.window == id && r.sizes(width, height) &&
               !std::exchange(woken, true);
    });
    EXPECT_EQ(step(w, {200, 150, 602, 425}, kHeld), AXError::cannotComplete);
    frame(w, end, kHeld);
    EXPECT_TRUE(waitUntil("the step's size shown meanwhile", [&] {
        auto f = desktop->frame(w.id);
        return f && *f == XRect{200, 150, 602, 425};
    }));
    answerLate();
    const auto sent = moveResizes(w);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().sizes(clientWidth(end.width), clientHeight(end.height)))
        << "the last request asks for " << sent.back().rect;
    EXPECT_EQ(desktop->frame(w.id), end);
}

// The frame kept is the window's own: another window's write in between changes nothing of it.
TEST_F(X11LateAnswer, AnotherWindowsWriteInBetweenLeavesTheKeptSizeCarried) {
    const Window a = open({100, 100, 400, 300}), b = open({600, 300, 300, 200});
    EXPECT_EQ(size(a, 502, 405, kHeld), AXError::cannotComplete);
    EXPECT_EQ(position(b, 700, 300, kHeld), AXError::cannotComplete);
    EXPECT_EQ(position(a, 50, 60, kHeld), AXError::cannotComplete);
    answerLate();
    const auto sent = moveResizes(a);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().sizes(500, 380)) << "the last request asks for " << sent.back().rect;
    EXPECT_EQ(desktop->frame(a.id), (XRect{50, 60, 502, 405}));
    EXPECT_EQ(desktop->frame(b.id), (XRect{700, 300, 302, 225}));
}

TEST_F(X11LateAnswer, AWindowClosedWhileUnansweredIsSentNothing) {
    const Window a = open({100, 100, 400, 300});
    EXPECT_EQ(position(a, 300, 200, kHeld), AXError::cannotComplete);
    xcb_destroy_window(desktop->c(), a.id);
    xcb_flush(desktop->c());
    ASSERT_TRUE(
        waitUntil("the frame kept dropped", [&] { return traced("gone; the frame kept is dropped") == 1; }));
    const std::size_t closed = manager->received().size();
    manager->hold(false);
    EXPECT_EQ(moveResizes(a, closed).size(), 0u);
}

// Once the manager has answered, what the window shows is kept: a size another client gives it
// after the late answer stays when the app then only moves it.
TEST_F(X11LateAnswer, ASizeAnotherClientGivesAfterTheLateAnswerStaysThroughAMove) {
    const Window w = open({100, 100, 400, 300});
    frame(w, {0, 0, 802, 625}, kHeld);
    answerLate();
    EXPECT_EQ(desktop->frame(w.id), (XRect{0, 0, 802, 625}));
    const std::uint32_t before[] = {400, 300};
    xcb_configure_window(desktop->c(), w.id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, before);
    xcb_flush(desktop->c());
    ASSERT_TRUE(waitUntil("the other client's resize", [&] {
        auto f = desktop->frame(w.id);
        return f && f->width == 402 && f->height == 325;
    }));
    EXPECT_EQ(position(w, 300, 250, kAnswered), AXError::success);
    EXPECT_EQ(desktop->frame(w.id), (XRect{300, 250, 402, 325}));
}

// A maximised window leaves that state with other extents (a border), so a request made with the
// maximised ones lands off. Once the window has reached the frame last asked for, nothing follows
// (the late answer to an earlier write included); when every write ended by time-out, the late
// answer sends the frame last asked for once, with the extents the window shows now.
TEST_F(X11LateAnswer, AMaximisedWindowEndsOnTheLastFrameAskedAndNothingFollowsIt) {
    const XRect zone{800, 0, 800, 900};
    for (bool endAnswered : {true, false}) {
        SCOPED_TRACE(endAnswered ? "the end frame answered" : "every write answered late");
        const Window w = open({100, 100, 400, 300});
        manager->hold(false);
        desktop->requestMaximized(w.id, true);
        ASSERT_TRUE(waitUntil("the window maximised", [&] {
            auto seen = x->accessibility().copyAttributeValue(w.element, AXAttribute::size);
            return seen.value && seen.value->asGeometry() && seen.value->asGeometry()->a == 1600;
        }));
        manager->hold(true);
        EXPECT_EQ(position(w, 207, 0, kHeld), AXError::cannotComplete);
        if (endAnswered) manager->hold(false);
        frame(w, zone, endAnswered ? kAnswered : kHeld);
        const std::size_t ended = manager->received().size();
        if (endAnswered) {
            EXPECT_EQ(desktop->frame(w.id), zone);
            EXPECT_EQ(moveResizes(w, ended).size(), 0u) << "a request after the window reached its frame";
        } else {
            answerLate();
            EXPECT_EQ(moveResizes(w, ended).size(), 1u);
        }
        EXPECT_TRUE(waitUntil("the window on the zone", [&] {
            auto f = desktop->frame(w.id);
            return f && *f == zone;
        }));
        xcb_destroy_window(desktop->c(), w.id);
        manager->hold(true);
    }
}

} // namespace
