#pragma once
// A desktop of its own for one test: Xvfb on a free display (-displayfd), a window manager with its
// test configuration (WindowManagerSession: openbox by default, or fluxbox, icewm, xfwm4 with or
// without its compositor, metacity), and xterms with distinct background colours and xlogo, each
// waited for in the window manager's client list. Children run with a home, configuration and
// cache of the desktop's own folder and no session bus but the manager's own, if it needs one.
// Every child dies with the test process (parent-death signal) and is ended by pid in the
// destructor: clients, then the manager, then Xvfb. The test's own connection sends input only
// through XTEST and reads what the server reports.

#include "WindowManagerSession.h"

#include "Platform/X11/X11AtomTable.h"

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace pierwick::test {

class XDesktop {
  public:
    struct Client {
        pid_t pid = 0;
        xcb_window_t window = 0;
        std::string title;
    };
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
            return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
    };
    struct Monitor {
        std::string name;
        Rect area;
    };
    struct Options {
        int width = 1600, height = 900;
        std::vector<std::string> xtermColours{"#203040", "#602020"};
        bool xlogo = true;
        bool windowManager = true;
        WindowManager manager = WindowManager::openbox;
        // A display number far above the ones -displayfd hands out, for a test that kills the
        // server and then asks whether the display still answers: no other test's server, started
        // meanwhile on the lowest free number, can take this one.
        bool aloofNumber = false;
        // RandR monitors over the screen (`xrandr --setmonitor`), set before the window manager
        // starts; the first takes the server's one output. Xvfb forgets such monitors when it
        // resets, as it does when its last client leaves, so a desktop with monitors never resets.
        std::vector<Monitor> monitors{};
    };
    using Environment = std::vector<std::pair<std::string, std::string>>;

    explicit XDesktop(Options options);
    XDesktop() : XDesktop(Options{}) {}
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Empty when the desktop runs; otherwise why it could not start.
    const std::string& failure() const { return failure_; }
    // Set when Xvfb itself could not start (the only reason a test may skip).
    bool noServer() const { return noServer_; }
    const std::string& display() const { return display_; }
    pid_t serverPid() const { return server_; }
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return root_; }

    std::vector<Client> xterms;
    Client xlogo;

    // An atom of the fixed set, as this desktop's server numbers it (interned when it started).
    xcb_atom_t atom(x11::Atom which) const { return atoms_[which]; }
    std::vector<xcb_window_t> clientList(bool stacking);
    // The frame (client rectangle plus _NET_FRAME_EXTENTS) in root coordinates; absent when gone.
    std::optional<Rect> frame(xcb_window_t window);
    // What a person sees of the window: the frame less the invisible shadow a client draws around
    // its own decorations (_GTK_FRAME_EXTENTS).
    std::optional<Rect> visibleFrame(xcb_window_t window);
    // Whether a press at (x, y) reaches `window`: the server finds its top-level window (the
    // manager's frame, or the client itself) uppermost there.
    bool uppermostAt(xcb_window_t window, int x, int y);
    // A window property of 32-bit words, at most `most` of them (empty when unset).
    std::vector<std::uint32_t> words(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                     std::uint32_t most = 4096);
    std::vector<std::uint32_t> words(xcb_window_t window, x11::Atom property, xcb_atom_t type,
                                     std::uint32_t most = 4096) {
        return words(window, atom(property), type, most);
    }
    // _NET_WORKAREA of the current desktop; the whole screen when the manager sets none.
    Rect workArea();
    int width() const { return width_; }
    int height() const { return height_; }

    // Sends the window manager a request as a pager does (_NET_MOVERESIZE_WINDOW within the
    // client's size hints, _NET_WM_STATE, _NET_ACTIVE_WINDOW), without waiting.
    void requestFrame(xcb_window_t window, Rect frame);
    void requestMaximized(xcb_window_t window, bool maximized);
    void requestShaded(xcb_window_t window, bool shaded);
    void requestActive(xcb_window_t window);
    bool isMaximized(xcb_window_t window);
    bool isShaded(xcb_window_t window);

    // Reports configure and property changes of `window` (and of the root's children) to settle().
    void watch(xcb_window_t window);
    // Waits until the watched windows are quiet: no change for `quiet` seconds once `done` holds,
    // or for `longQuiet` seconds whatever it says, within `bound` seconds in all; calls `pump` between
    // looks. No event says a window manager has nothing more to do, so a quiet spell stands for it.
    // Answers `done` at the end.
    bool settle(const std::function<bool()>& done, const std::function<void()>& pump, double quiet = 0.05,
                double longQuiet = 0.3, double bound = 5);
    std::vector<xcb_atom_t> states(xcb_window_t window);
    xcb_window_t activeWindow();
    std::string title(xcb_window_t window);
    // Whether the window is mapped and all its ancestors are.
    bool isViewable(xcb_window_t window);
    // The colour (0xRRGGBB) of a pixel of the root window.
    std::optional<std::uint32_t> pixel(int x, int y);

    // The first X key code whose first level types `keysym`; absent when no key does.
    std::optional<xcb_keycode_t> keycode(std::uint32_t keysym);

    // Input through XTEST.
    void key(std::uint32_t keysym, bool down);
    void pressKeys(const std::vector<std::uint32_t>& keysyms); // down in order, up in reverse
    void movePointer(int x, int y);
    void button(int button, bool down);
    // Holds `modifiers` (keysyms), drags with `button` from `from` to `to` in `steps`, releases all.
    void drag(const std::vector<std::uint32_t>& modifiers, int button, Rect from, Rect to, int steps,
              const std::function<void()>& betweenSteps = {});
    void sync();
    // A client message of `type` about `window` to the window manager, as a pager or the window's own
    // buttons send it (at most five words of data); flushed, not waited for.
    void askWindowManager(xcb_window_t window, x11::Atom type, const std::vector<std::uint32_t>& data);

    // Ends the X server now (the desktop is gone for everyone connected).
    void killServer();
    // Stops the window manager's process (SIGSTOP), or lets it go on (SIGCONT): a manager that is
    // late, as on a busy machine, handles everything sent meanwhile once it goes on.
    void pauseWindowManager(bool paused);
    // Stops the window manager now and lets it go on `seconds` later, from a thread of its own,
    // whatever this thread is doing then (waiting for an answer the manager owes, say).
    void pauseWindowManagerFor(double seconds);
    // Until the manager goes on after pauseWindowManagerFor.
    bool windowManagerPaused() const { return paused_; }

    // Records the sizes the watched `window` takes from now, as its configure events tell them
    // (settle() reads them); recordedSizes() answers them after the size it has now, oldest first.
    void recordSizes(xcb_window_t window);
    std::vector<std::pair<int, int>> recordedSizes() const { return sizes_; }

    // Runs a command on this desktop (setxkbmap, xrandr) and waits for it to end; true when it ends
    // with status 0.
    bool run(const std::vector<std::string>& argv);

    // Starts another client and waits for its window (by title) in the client list.
    std::optional<Client> startClient(std::vector<std::string> argv, const std::string& title,
                                      const Environment& environment = {});

  private:
    pid_t spawn(const std::vector<std::string>& argv, int displayFd = -1,
                const Environment& environment = {});
    std::string spawnServer(const Options& options);
    bool startServer(const Options& options);
    bool setMonitors(const std::vector<Monitor>& monitors);
    bool startSessionBus();
    bool startWindowManager(WindowManager manager);
    bool windowManagerReady(const WindowManagerSession& session);
    void end(pid_t pid);
    // Waits for the end of a pause of pauseWindowManagerFor (none: at once).
    void endPause();

    std::string failure_;
    bool noServer_ = false;
    std::string folder_;
    std::string display_;
    std::string serverLock_; // the gone server's lock file, held by this process
    xcb_connection_t* c_ = nullptr;
    x11::X11AtomTable atoms_;
    xcb_window_t root_ = 0;
    int width_ = 0, height_ = 0;
    std::string bus_;
    pid_t server_ = 0, windowManager_ = 0, busDaemon_ = 0;
    std::vector<xcb_window_t> watched_;
    std::vector<pid_t> clients_;
    std::optional<std::thread> pausedFor_; // lets the manager go on when the pause is over
    std::atomic<bool> paused_ = false;
    xcb_window_t sizesOf_ = XCB_NONE;
    std::vector<std::pair<int, int>> sizes_;
};

} // namespace pierwick::test
