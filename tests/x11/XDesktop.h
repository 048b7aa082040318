#pragma once
// A desktop of its own for one test: Xvfb on a free display (-displayfd), openbox with the test
// configuration (ready when its --startup command touches a file), and xterms with distinct
// background colours and xlogo, each waited for in the window manager's client list. Every child
// dies with the test process (parent-death signal) and is ended by pid in the destructor: clients,
// then openbox, then Xvfb. The test's own connection sends input only through XTEST and reads
// what the server reports.

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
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
    };
    struct Options {
        int width = 1600, height = 900;
        std::vector<std::string> xtermColours{"#203040", "#602020"};
        bool xlogo = true;
        bool windowManager = true;
    };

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
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return root_; }

    std::vector<Client> xterms;
    Client xlogo;

    // Waits (at most `seconds` of real time) until `done` holds, calling `pump` between looks.
    static bool waitFor(const std::function<bool()>& done, double seconds = 5, const std::function<void()>& pump = {});

    xcb_atom_t atom(const std::string& name);
    std::vector<xcb_window_t> clientList(bool stacking);
    // The frame (client rectangle plus _NET_FRAME_EXTENTS) in root coordinates; absent when gone.
    std::optional<Rect> frame(xcb_window_t window);
    std::vector<xcb_atom_t> states(xcb_window_t window);
    xcb_window_t activeWindow();
    std::string title(xcb_window_t window);
    // The colour (0xRRGGBB) of a pixel of the root window.
    std::optional<std::uint32_t> pixel(int x, int y);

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
    void askWindowManager(xcb_window_t window, const std::string& type, const std::vector<std::uint32_t>& data);

    // Ends the X server now (the desktop is gone for everyone connected).
    void killServer();
    // Stops the window manager's process (SIGSTOP), or lets it go on (SIGCONT): a manager that is
    // late, as on a busy machine, handles everything sent meanwhile once it goes on.
    void pauseWindowManager(bool paused);

    // Starts another client and waits for its window (by title) in the client list.
    std::optional<Client> startClient(std::vector<std::string> argv, const std::string& title);

private:
    pid_t spawn(const std::vector<std::string>& argv, int displayFd = -1);
    bool startServer(const Options& options);
    bool startWindowManager();
    std::optional<xcb_keycode_t> keycode(std::uint32_t keysym);
    void end(pid_t pid);

    std::string failure_;
    bool noServer_ = false;
    std::string folder_;
    std::string display_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    pid_t server_ = 0, windowManager_ = 0;
    std::vector<pid_t> clients_;
};

} // namespace pierwick::test
