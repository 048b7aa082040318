#pragma once
// A window manager of a test's own, for a desktop started without one, that answers the requests
// about windows only when the test says: a manager that is late, exactly where the test wants it.
// It manages every window mapped on the root without a frame of its own (the frame extents it
// announces lie around the client, which it places inside them), lists them in
// _NET_CLIENT_LIST, and holds what it is asked about a window's place and states (configure
// requests, _NET_MOVERESIZE_WINDOW, _NET_WM_STATE's maximised states) in the order it came, until
// the test lets go. A maximised window fills the screen inside the maximised extents; one taken out
// of that state gets its earlier place back and the normal extents, as openbox does. Maps and
// the end of windows are handled at once. It runs on a thread and a connection of its own.

#include "XDesktop.h"

#include "Platform/X11/X11AtomTable.h"

#include <xcb/xcb.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pierwick::test {

class ScriptedWindowManager {
  public:
    using Extents = std::array<std::uint32_t, 4>; // left, right, top, bottom
    struct Request {
        enum class Kind { configure, moveResize, state } kind;
        xcb_window_t window = XCB_NONE;
        // configure: the client's geometry asked (`fields` of XCB_CONFIG_WINDOW_X … HEIGHT);
        // moveResize: the frame's corner and the client's size; state: nothing.
        XDesktop::Rect rect;
        std::uint16_t fields = 0;
        std::array<std::uint32_t, 5> data{}; // state: the client message's words
        bool sizes(int width, int height) const { return rect.width == width && rect.height == height; }
    };

    // Takes the management of `display`'s root; failure() says why it could not.
    ScriptedWindowManager(const std::string& display, Extents normal, Extents maximized);
    ~ScriptedWindowManager();
    ScriptedWindowManager(const ScriptedWindowManager&) = delete;
    ScriptedWindowManager& operator=(const ScriptedWindowManager&) = delete;

    const std::string& failure() const { return failure_; }

    // Holds the requests from now (as at the start), or answers those held and then each one as it
    // comes. Returns once the server has done what was answered.
    void hold(bool held);
    // Run as each request comes while requests are held: when it holds, every request held before
    // that one is answered, and the one itself stays held.
    void answerBefore(std::function<bool(const Request&)> rule);
    // Every request the manager has been sent until now: what the server passed on before a round
    // trip of the manager's own.
    std::vector<Request> received();

  private:
    // Runs `work` on the manager's thread and waits for it.
    void run(std::function<void()> work);
    void loop();
    void handle(const xcb_generic_event_t& event);
    void manage(xcb_window_t window);
    void forget(xcb_window_t window);
    void take(Request request);
    void answer(std::size_t count);
    void perform(const Request& request);
    void configure(xcb_window_t window, const XDesktop::Rect& client);
    void setExtents(xcb_window_t window, const Extents& extents);
    void publishClients();
    // Takes in what the server sent before now, and what it sends about what the manager does then.
    void roundTrip();

    std::string failure_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE, check_ = XCB_NONE;
    x11::X11AtomTable atoms_;
    int width_ = 0, height_ = 0;
    Extents normal_, maximized_;
    int wake_[2] = {-1, -1};
    // The manager's thread's own.
    std::vector<xcb_window_t> clients_;
    struct Managed {
        XDesktop::Rect client; // where it is, root coordinates
        std::set<xcb_atom_t> states;
        XDesktop::Rect restored; // its place before it was maximised
    };
    std::map<xcb_window_t, Managed> managed_;
    bool held_ = true;
    std::function<bool(const Request&)> rule_;
    std::deque<Request> queued_;
    std::vector<Request> received_;
    // Work for the thread, and the end.
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::function<void()>> work_;
    std::size_t finished_ = 0, posted_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace pierwick::test
