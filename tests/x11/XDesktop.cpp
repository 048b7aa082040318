/*
 * Starts Xvfb, a window manager and clients as child processes, then queries and drives them over
 * one xcb connection. The constructor goes in a fixed order (folder, server and connection,
 * monitors, manager, clients); a step that answers false stops the rest, and the destructor still
 * ends what had been started. spawn() hands display_ and bus_ to the children, so both must be set
 * before a child that needs them. Requests to the manager are sent without an answer, so a caller
 * polls properties or uses settle() to learn their effect, while fake input ends in sync(), which
 * waits for the server alone.
 */
#include "XDesktop.h"

#include "support/WaitUntil.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pierwick::test {

namespace {
// Owns a reply that xcb allocated with malloc and frees it at the end of the scope; a null reply
// is fine, since free() ignores null. Copying one would free the same reply twice, so it must stay
// in the scope that made it.
template <class T> struct Freed {
    T* p;
    ~Freed() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Seconds on the monotonic clock, so a change of the system time cannot stretch or cut a wait. The
// values mean something only as differences.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads one line the child writes to the pipe's other end (a display number, a bus address).
std::string readLine(int fd, double seconds) {
    std::string line;
    // An empty result stands for failure to the callers: the time ran out or the child closed the
    // pipe before it wrote anything. A line cut short by either comes back as far as it got.
    const double end = now() + seconds;
    while (now() < end) {
        pollfd p{fd, POLLIN, 0};
        // A slice of 100 ms with no data, or an interrupted poll, goes back to the check of the
        // deadline.
        if (::poll(&p, 1, 100) <= 0) continue;
        char ch;
        // End of file ends the wait early when the child dies, which works only if the parent has
        // closed its own copy of the write end.
        if (::read(fd, &ch, 1) != 1 || ch == '\n') break;
        line += ch;
    }
    return line;
}

std::string expand(std::string text, const std::string& folder) {
    // The search starts again from the front after each replacement, so a folder name that itself
    // held "{folder}" would loop for ever. 8 is the length of the placeholder.
    for (std::size_t at; (at = text.find("{folder}")) != std::string::npos;)
        text.replace(at, 8, folder);
    return text;
}
} // namespace

// Forks and executes argv on this desktop, returning the child's pid without waiting for it. A
// displayFd of 0 or more reaches the program as descriptor 3, the number that the Xvfb and
// dbus-daemon command lines name. A program that cannot be executed ends with status 127, so the
// failure shows in its exit and not here.
pid_t XDesktop::spawn(const std::vector<std::string>& argv, int displayFd, const Environment& environment) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer. The other pointers borrow from
    // argv, which outlives the exec.
    args.push_back(nullptr);
    const std::string cache = folder_ + "/cache", config = folder_ + "/config", home = folder_ + "/home";
    // No session bus but the desktop's own: a client never reaches the bus of whoever runs the test.
    const std::string bus = bus_.empty() ? "unix:path=" + folder_ + "/no-bus" : bus_;
    // Taken before the fork, so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: dies with the test, quiet, on this desktop.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test died between fork and prctl, the death signal would never come; the child has a
    // new parent by then and leaves by itself.
    if (::getppid() != parent) ::_exit(127);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // dup2 onto the same number does nothing and would leave close-on-exec set, so a pipe end that
    // already is descriptor 3 has the flag cleared instead. In the other case the copy made by
    // dup2 starts without the flag.
    if (displayFd == 3)
        ::fcntl(3, F_SETFD, 0);
    else if (displayFd >= 0)
        ::dup2(displayFd, 3);
    // Still empty while Xvfb itself is being started.
    if (!display_.empty()) ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // Set last, so a caller's variable wins over one of the defaults above.
    for (const auto& [name, value] : environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Asks with SIGTERM, then forces with SIGKILL if the child has not ended within the wait. Both
// ways reap the child, so no zombie is left and the pid must not be used again.
void XDesktop::end(pid_t pid) {
    // 0 marks a child that was not started or is already reaped. It must not reach kill(), where 0
    // means the whole process group and -1 every process that may be signalled.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (waitUntil(
            "a child to end", [pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 1))
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Xvfb on a free display: the lowest (-displayfd), or for an aloof number one of the range
// 300-699, from a place this process picks, skipping numbers another server holds.
std::string XDesktop::spawnServer(const Options& o) {
    // For the default options this gives "1600x900x24". The depth of 24 is what pixel() relies on
    // when it reads a pixel as four bytes.
    const std::string screen = std::to_string(o.width) + "x" + std::to_string(o.height) + "x24";
    // Without a fixed number the server finds a free one by itself, so one try is enough; a fixed
    // number may be taken and needs further candidates.
    const int tries = o.aloofNumber ? 20 : 1;
    for (int i = 0; i < tries; ++i) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return "";
        std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
        if (!o.monitors.empty()) args.push_back("-noreset");
        // For pid 12345 the tries are :645, :646 and so on, as 12345 % 400 is 345; past :699 they
        // wrap to :300. Starting from the pid keeps tests that run side by side mostly apart.
        if (o.aloofNumber) args.insert(args.begin() + 1, ":" + std::to_string(300 + (::getpid() + i) % 400));
        // The child's copy of the write end is dup2'ed to descriptor 3 without close-on-exec.
        server_ = spawn(args, fds[1]);
        ::close(fds[1]);
        // Xvfb writes its number once it is ready for connections, so this read is also the wait
        // for the server. One that exits because its number is taken gives an empty line at once.
        std::string number = readLine(fds[0], 15);
        ::close(fds[0]);
        if (!number.empty()) return number;
        ::waitpid(server_, nullptr, 0);
        // The pid is reaped, so it is cleared before the destructor could signal it.
        server_ = 0;
    }
    return "";
}

bool XDesktop::startServer(const Options& o) {
    const std::string number = spawnServer(o);
    if (number.empty()) {
        noServer_ = true;
        failure_ = "Xvfb could not start (is it installed? tools/setup installs it)";
        return false;
    }
    // From here on spawn() sets DISPLAY for the children, so this must come before xrandr, the
    // manager or a client is started.
    display_ = ":" + number;
    width_ = o.width;
    height_ = o.height;
    c_ = xcb_connect(display_.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for. The
    // destructor disconnects c_ in that case too.
    if (xcb_connection_has_error(c_)) {
        noServer_ = true;
        failure_ = "Xvfb started on " + display_ + " but does not answer";
        return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    atoms_ = x11::X11AtomTable(c_);
    return true;
}

bool XDesktop::setMonitors(const std::vector<Monitor>& monitors) {
    // Sizes in millimetres as for 96 dots an inch.
    auto mm = [](int px) { return std::to_string((px * 254 + 480) / 960); };
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& a = monitors[i].area;
        // A monitor of 1600x900 at the origin becomes "1600/423x900/238+0+0": (1600 * 254 + 480) /
        // 960 is 423 in whole numbers, the 480 rounding to the nearest millimetre.
        const std::string geometry = std::to_string(a.width) + "/" + mm(a.width) + "x" +
                                     std::to_string(a.height) + "/" + mm(a.height) + "+" +
                                     std::to_string(a.x) + "+" + std::to_string(a.y);
        if (!run({"xrandr", "--setmonitor", monitors[i].name, geometry, i == 0 ? "screen" : "none"})) {
            failure_ = "xrandr could not set the monitor " + monitors[i].name;
            return false;
        }
    }
    return true;
}

// The wait reaps the child and fills status in the same call. A command that overruns it is ended
// and counts as failed, as does one killed by a signal.
bool XDesktop::run(const std::vector<std::string>& argv) {
    const pid_t pid = spawn(argv);
    int status = -1;
    const auto ended = waitUntil(
        argv.front() + " to end", [&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 15);
    // Only for a child not yet reaped: after a successful waitpid the pid may already belong to
    // another process.
    if (!ended) end(pid);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool XDesktop::startSessionBus() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // With --nofork the spawned pid stays the daemon's own, so end(busDaemon_) reaches it. The
    // address comes back through descriptor 3, where spawn() puts the pipe.
    busDaemon_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=3"}, fds[1]);
    ::close(fds[1]);
    // Children spawned after this get the address in their environment; the daemon itself was
    // started without it.
    bus_ = readLine(fds[0], 15);
    ::close(fds[0]);
    if (bus_.empty()) failure_ = "dbus-daemon did not start";
    return !bus_.empty();
}

bool XDesktop::windowManagerReady(const WindowManagerSession& session) {
    // The EWMH check window names itself, and the manager's own work is done.
    auto check = words(root_, x11::Atom::NetSupportingWmCheck, XCB_ATOM_WINDOW);
    // The root names a check window, which must name itself in the same property. An id left
    // behind by a manager that is gone fails here, because its window no longer answers.
    if (check.empty() || words(check[0], x11::Atom::NetSupportingWmCheck, XCB_ATOM_WINDOW) != check)
        return false;
    // A panel reserves a strip of the screen, so a work area as high as the screen means it is not
    // up yet. workArea() also answers the full height when the property is unset, which reads as
    // not ready too.
    if (session.panel && workArea().height >= height_) return false;
    // A running compositing manager owns the selection _NET_WM_CM_S0, the one for screen 0.
    if (session.compositor) {
        auto r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom(x11::Atom::NetWmCmS0)),
                                               nullptr);
        const bool owned = r && r->owner != XCB_NONE;
        std::free(r);
        if (!owned) return false;
    }
    return true;
}

bool XDesktop::startWindowManager(WindowManager manager) {
    const WindowManagerSession session = WindowManagerSession::of(manager);
    std::filesystem::create_directories(folder_ + "/home");
    for (const auto& f : session.files) {
        const std::filesystem::path to = folder_ + "/" + f.destination;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::string(PIERWICK_SOURCE_DIR) + "/tests/x11/wm/" + f.source, to);
    }
    // Before the manager is spawned, since its environment is fixed at that moment and has to hold
    // the bus address.
    if (session.sessionBus && !startSessionBus()) return false;
    std::vector<std::string> argv;
    // The session's arguments and variables may name {folder}, known only once this desktop has
    // made its own.
    for (const auto& a : session.argv)
        argv.push_back(expand(a, folder_));
    Environment environment;
    for (const auto& [name, value] : session.environment)
        environment.emplace_back(name, expand(value, folder_));
    windowManager_ = spawn(argv, -1, environment);
    if (auto ready = waitUntil(
            session.name + " to take the screen", [&] { return windowManagerReady(session); }, 20);
        !ready) {
        failure_ = ready.message();
        return false;
    }
    return true;
}

// Reports trouble through failure() and returns early. The object then counts as constructed, so
// its destructor runs and ends the children started so far.
XDesktop::XDesktop(Options o) {
    // mkdtemp writes the chosen name over the Xs, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/pierwick-xdesktop-XXXXXX";
    if (!::mkdtemp(folder)) {
        failure_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    // The order matters: monitors are in place before the manager looks at the screen, and a
    // failed step keeps the later ones from running.
    if (!startServer(o) || !setMonitors(o.monitors) || (o.windowManager && !startWindowManager(o.manager)))
        return;
    int x = 40;
    for (std::size_t i = 0; i < o.xtermColours.size(); ++i) {
        // The titles differ because startClient() finds a window by its title alone. The first
        // xterm opens at +40+60, the second at +160+100, so they overlap but neither hides the
        // other; "exec cat" keeps each one open.
        const std::string title = "xterm-" + std::to_string(i + 1);
        auto client =
            startClient({"xterm", "-bg", o.xtermColours[i], "-fg", "white", "-T", title, "-geometry",
                         "80x24+" + std::to_string(x) + "+" + std::to_string(60 + 40 * i), "-e", "sh", "-c",
                         "echo " + title + " says hello; exec cat"},
                        title);
        if (!client) return;
        xterms.push_back(*client);
        x += 120;
    }
    if (o.xlogo) {
        auto client = startClient({"xlogo", "-geometry", "200x200+1300+500"}, "xlogo");
        if (!client) return;
        xlogo = *client;
    }
}

void XDesktop::killServer() {
    // Keep the display's number until this desktop ends, so that nothing asking the gone display
    // reaches another test's server started on the same number. Servers given a number (aloof
    // ones) skip a number whose lock file names a live process; -displayfd servers take the lowest
    // numbers, below the aloof range. The lock names this process before the server dies.
    serverLock_ = "/tmp/.X" + display_.substr(1) + "-lock";
    // An X lock file holds the pid right-aligned in ten characters and a newline: pid 12345 is
    // written as five spaces and the five digits.
    const std::string pid = std::to_string(::getpid());
    const std::string text = std::string(10 - std::min<size_t>(10, pid.size()), ' ') + pid + "\n";
    if (std::FILE* lock = std::fopen(serverLock_.c_str(), "w")) {
        std::fputs(text.c_str(), lock);
        std::fclose(lock);
    }
    ::kill(server_, SIGKILL);
    ::waitpid(server_, nullptr, 0);
    // Keeps the destructor from signalling a pid that is already reaped. The connection c_ stays
    // allocated, but is broken from now on.
    server_ = 0;
}

void XDesktop::pauseWindowManager(bool paused) {
    if (windowManager_ > 0) ::kill(windowManager_, paused ? SIGSTOP : SIGCONT);
}

// Ends things in the reverse of their dependence: clients, manager, bus, connection, server. The
// folder goes last, when the children that could still write to it have ended.
XDesktop::~XDesktop() {
    // A stopped process does not act on SIGTERM until it continues, so a paused manager would sit
    // out the wait in end(). SIGCONT does nothing to one that is running.
    pauseWindowManager(false);
    for (auto it = clients_.rbegin(); it != clients_.rend(); ++it)
        end(*it);
    end(windowManager_);
    end(busDaemon_);
    if (c_) xcb_disconnect(c_);
    end(server_);
    std::error_code ignored;
    if (!serverLock_.empty()) std::filesystem::remove(serverLock_, ignored);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

std::optional<XDesktop::Client> XDesktop::startClient(std::vector<std::string> argv, const std::string& title,
                                                      const Environment& environment) {
    Client client;
    client.pid = spawn(argv, -1, environment);
    client.title = title;
    // Recorded before the wait, so the destructor ends the client even if its window never shows
    // up.
    clients_.push_back(client.pid);
    const auto listed = waitUntil(
        title + " in the client list",
        [&] {
            // The title must match exactly, and the first match in the list wins, so two clients
            // open at once need different titles. The parameter hides the method of the same name,
            // hence this->title.
            for (xcb_window_t w : clientList(false))
                if (this->title(w) == title) {
                    client.window = w;
                    return true;
                }
            return false;
        },
        15);
    if (!listed) {
        failure_ = listed.message();
        return std::nullopt;
    }
    return client;
}

std::vector<std::uint32_t> XDesktop::words(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                           std::uint32_t most) {
    // The length asked for counts 32-bit units, whatever the format of the property.
    Freed<xcb_get_property_reply_t> r{
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, most), nullptr)};
    // An unset property has format 0 and a window that is gone gives no reply; both come out as an
    // empty vector, as does a property of another type.
    if (!r || r->format != 32) return {};
    auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    // The value's length is in bytes, four to a word.
    return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(r.p) / 4);
}

std::vector<xcb_window_t> XDesktop::clientList(bool stacking) {
    // By EWMH the first list runs from the bottom of the stack to the top, the second from the
    // oldest window to the newest.
    return words(root_, stacking ? x11::Atom::NetClientListStacking : x11::Atom::NetClientList,
                 XCB_ATOM_WINDOW);
}

std::optional<XDesktop::Rect> XDesktop::frame(xcb_window_t w) {
    Freed<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr)};
    // A managed window usually sits inside the manager's frame, so its own x and y are relative to
    // that; translating its origin gives the place on the root.
    Freed<xcb_translate_coordinates_reply_t> t{
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr)};
    if (!g || !t) return std::nullopt;
    // The order is left, right, top, bottom. A client of 200x150 at (100, 100) with extents 1, 1,
    // 20, 5 has the frame (99, 80) 202x175. Without the property the client's rectangle is the
    // answer.
    auto e = words(w, x11::Atom::NetFrameExtents, XCB_ATOM_CARDINAL);
    if (e.size() != 4) e = {0, 0, 0, 0};
    return Rect{t->dst_x - static_cast<int>(e[0]), t->dst_y - static_cast<int>(e[2]),
                g->width + static_cast<int>(e[0] + e[1]), g->height + static_cast<int>(e[2] + e[3])};
}

std::optional<XDesktop::Rect> XDesktop::visibleFrame(xcb_window_t w) {
    auto f = frame(w);
    auto e = words(w, x11::Atom::GtkFrameExtents, XCB_ATOM_CARDINAL);
    // A client that sets no shadow extents is seen exactly as its frame; a window that is gone
    // stays absent.
    if (!f || e.size() != 4) return f;
    // The same order as in frame(), but inwards: extents 20, 20, 15, 25 move the corner by (20,
    // 15) and take 40 off the width and the height.
    return Rect{f->x + static_cast<int>(e[0]), f->y + static_cast<int>(e[2]),
                f->width - static_cast<int>(e[0] + e[1]), f->height - static_cast<int>(e[2] + e[3])};
}

bool XDesktop::uppermostAt(xcb_window_t w, int x, int y) {
    // Translating from the root to itself leaves the point as it is; the call is made for its
    // child field, the uppermost mapped child of the root at that point.
    Freed<xcb_translate_coordinates_reply_t> at{xcb_translate_coordinates_reply(
        c_,
        xcb_translate_coordinates(c_, root_, root_, static_cast<std::int16_t>(x),
                                  static_cast<std::int16_t>(y)),
        nullptr)};
    if (!at || at->child == XCB_NONE) return false;
    // Up from the client to the root's child that holds it.
    for (xcb_window_t walk = w;;) {
        Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c_, xcb_query_tree(c_, walk), nullptr)};
        // A window destroyed during the walk counts as not reachable.
        if (!tree) return false;
        if (tree->parent == root_) return walk == at->child;
        walk = tree->parent;
    }
}

XDesktop::Rect XDesktop::workArea() {
    auto desktop = words(root_, x11::Atom::NetCurrentDesktop, XCB_ATOM_CARDINAL);
    auto areas = words(root_, x11::Atom::NetWorkArea, XCB_ATOM_CARDINAL);
    // Four words for each desktop: desktop 1 starts at word 4 and needs eight words in all. A list
    // too short for the current desktop falls back to the whole screen.
    const std::size_t at = 4 * (desktop.empty() ? 0 : desktop[0]);
    if (areas.size() < at + 4) return {0, 0, width_, height_};
    return Rect{static_cast<int>(areas[at]), static_cast<int>(areas[at + 1]), static_cast<int>(areas[at + 2]),
                static_cast<int>(areas[at + 3])};
}

std::vector<xcb_atom_t> XDesktop::states(xcb_window_t w) {
    return words(w, x11::Atom::NetWmState, XCB_ATOM_ATOM);
}

bool XDesktop::isMaximized(xcb_window_t w) {
    auto s = states(w);
    auto has = [&](x11::Atom state) { return std::find(s.begin(), s.end(), atom(state)) != s.end(); };
    // Both directions are needed; a window maximized in one of them does not count.
    return has(x11::Atom::NetWmStateMaximizedVert) && has(x11::Atom::NetWmStateMaximizedHorz);
}

bool XDesktop::isShaded(xcb_window_t w) {
    auto s = states(w);
    return std::find(s.begin(), s.end(), atom(x11::Atom::NetWmStateShaded)) != s.end();
}

namespace {
void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t type,
                std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = type;
    std::copy(data.begin(), data.end(), e.data.data32);
    // The manager is the client that selects substructure redirect on the root, so this mask is
    // what brings the message to it.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}
// The EWMH source indication for pagers and other tools that act for the user; 1 would mean an
// ordinary application.
constexpr std::uint32_t kFromPager = 2;
} // namespace

void XDesktop::requestFrame(xcb_window_t w, Rect r) {
    // The client's own rectangle for a frame at `r` (north-west gravity places the frame there).
    auto f = frame(w);
    auto client =
        Freed<xcb_get_geometry_reply_t>{xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr)};
    if (!f || !client) return;
    // The difference between frame and client is the decoration. With a frame of 202x175 around a
    // client of 200x150, asking for a frame of 400x300 gives a client of 398x275.
    int width = r.width - (f->width - client->width), height = r.height - (f->height - client->height);
    // Within WM_NORMAL_HINTS' minimum and maximum, as a pager should ask: fluxbox and icewm grant a
    // size outside them (a fixed-size window stretched).
    const auto hints = words(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    // Word 0 holds the flags: bit 5 says that words 7 and 8 are a maximum size, bit 4 that words 5
    // and 6 are a minimum.
    if (hints.size() >= 9 && (hints[0] & (1 << 5))) {
        width = std::min(width, int(hints[7]));
        height = std::min(height, int(hints[8]));
    }
    // Applied after the maximum, so the minimum wins if the two contradict each other.
    if (hints.size() >= 9 && (hints[0] & (1 << 4))) {
        width = std::max(width, int(hints[5]));
        height = std::max(height, int(hints[6]));
    }
    // The first word comes to 0x2f01: gravity 1 in the low byte, four bits saying that x, y, width
    // and height are all given, and the source 2 from bit 12 up.
    sendToRoot(c_, root_, w, atom(x11::Atom::NetMoveResizeWindow),
               {XCB_GRAVITY_NORTH_WEST | 0xf00u | (kFromPager << 12), static_cast<std::uint32_t>(r.x),
                static_cast<std::uint32_t>(r.y), static_cast<std::uint32_t>(width),
                static_cast<std::uint32_t>(height)});
}

void XDesktop::requestMaximized(xcb_window_t w, bool maximized) {
    // 1 adds the state and 0 removes it. One message carries both atoms, so the two directions
    // change together.
    sendToRoot(c_, root_, w, atom(x11::Atom::NetWmState),
               {maximized ? 1u : 0u, atom(x11::Atom::NetWmStateMaximizedVert),
                atom(x11::Atom::NetWmStateMaximizedHorz), kFromPager, 0});
}

void XDesktop::requestShaded(xcb_window_t w, bool shaded) {
    sendToRoot(c_, root_, w, atom(x11::Atom::NetWmState),
               {shaded ? 1u : 0u, atom(x11::Atom::NetWmStateShaded), 0, kFromPager, 0});
}

void XDesktop::requestActive(xcb_window_t w) {
    sendToRoot(c_, root_, w, atom(x11::Atom::NetActiveWindow), {kFromPager, XCB_CURRENT_TIME, 0, 0, 0});
}

void XDesktop::watch(xcb_window_t w) {
    // The root's mask is chosen once, with the first watched window. A mask belongs to the
    // connection that sets it, so the manager's own selection on the root is not touched.
    if (watched_.empty()) {
        const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootMask);
    }
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
    watched_.push_back(w);
    // Once this returns the server has taken the masks, so a change made afterwards is sure to be
    // reported.
    sync();
}

bool XDesktop::settle(const std::function<bool()>& done, const std::function<void()>& pump, double quiet,
                      double longQuiet, double bound) {
    const double start = now();
    // Counted from the call, so even a desktop where nothing happens is watched for the quiet time
    // before an answer.
    double lastChange = start;
    for (;;) {
        if (pump) pump();
        // The events' content does not matter here; each one restarts the quiet spell.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            std::free(e);
            lastChange = now();
        }
        const double t = now(), still = t - lastChange;
        // With the defaults, done() holding after 0.05 s of quiet ends the wait, 0.3 s of quiet
        // ends it whatever done() says, and windows that keep changing are given up after 5 s.
        // done() is asked again for the answer, so it may run twice and should only look.
        if (still >= longQuiet || (still >= quiet && done()) || t - start > bound) return done();
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&p, 1, 5); // a bounded look: the app's own loop is pumped between looks
    }
}

xcb_window_t XDesktop::activeWindow() {
    auto w = words(root_, x11::Atom::NetActiveWindow, XCB_ATOM_WINDOW);
    return w.empty() ? XCB_NONE : w.front();
}

std::string XDesktop::title(xcb_window_t w) {
    // Takes the name in whatever text encoding it is stored. The limit of 1024 counts four-byte
    // units, so a name longer than 4096 bytes is cut.
    Freed<xcb_get_property_reply_t> r{xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr)};
    if (!r || r->format != 8) return {};
    // The value has no terminating zero, so its length must be passed.
    return std::string(static_cast<const char*>(xcb_get_property_value(r.p)),
                       xcb_get_property_value_length(r.p));
}

bool XDesktop::isViewable(xcb_window_t window) {
    Freed<xcb_get_window_attributes_reply_t> r{
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr)};
    return r.p && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<std::uint32_t> XDesktop::pixel(int x, int y) {
    Freed<xcb_get_image_reply_t> r{
        xcb_get_image_reply(c_,
                            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y), 1, 1, ~0u),
                            nullptr)};
    // A point outside the screen is an error to the server and gives no reply, hence no colour.
    if (!r || xcb_get_image_data_length(r.p) < 4) return std::nullopt;
    std::uint32_t v;
    std::memcpy(&v, xcb_get_image_data(r.p), 4);
    // At depth 24 the top byte carries no colour and may hold anything: 0xFF203040 becomes
    // 0x203040.
    return v & 0xFFFFFF;
}

std::optional<xcb_keycode_t> XDesktop::keycode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    // Both ends are included: key codes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Freed<xcb_get_keyboard_mapping_reply_t> r{xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr)};
    if (!r) return std::nullopt;
    // The symbols come as one row for each key code. With 7 to a row, the first symbol of the
    // third key is at index 14; the later ones, such as the shifted symbol, are not looked at.
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.p);
    for (int k = 0; k < count; ++k)
        if (syms[k * r->keysyms_per_keycode] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return std::nullopt;
}

void XDesktop::key(std::uint32_t keysym, bool down) {
    // A keysym that no key types at its first level sends nothing, and the caller is not told.
    if (auto k = keycode(keysym))
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *k, 0, root_, 0, 0, 0);
    sync();
}

void XDesktop::pressKeys(const std::vector<std::uint32_t>& keysyms) {
    for (auto k : keysyms)
        key(k, true);
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        key(*it, false);
}

void XDesktop::movePointer(int x, int y) {
    // The detail 0 makes the coordinates absolute; 1 would make them a movement from the present
    // place.
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, 0, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    sync();
}

void XDesktop::button(int b, bool down) {
    xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(b), 0,
                        root_, 0, 0, 0);
    sync();
}

void XDesktop::drag(const std::vector<std::uint32_t>& modifiers, int b, Rect from, Rect to, int steps,
                    const std::function<void()>& betweenSteps) {
    // Only the corners of the two rectangles count, not their sizes. The pointer is in place
    // before the modifiers and the button go down, so the press lands at `from`.
    movePointer(from.x, from.y);
    for (auto m : modifiers)
        key(m, true);
    button(b, true);
    for (int i = 1; i <= steps; ++i) {
        if (betweenSteps) betweenSteps();
        // Multiplying before dividing makes the last step land exactly on `to`: from 100 to 200 in
        // 3 steps goes through 133, 166 and 200.
        movePointer(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    }
    // Once more after the last move, so the callback sees the end position while the button is
    // still held; it runs steps + 1 times in all.
    if (betweenSteps) betweenSteps();
    button(b, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        key(*it, false);
}

void XDesktop::askWindowManager(xcb_window_t window, x11::Atom type, const std::vector<std::uint32_t>& data) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = atom(type);
    // Words beyond the fifth are dropped, and those not given stay zero from the initialisation
    // above.
    for (size_t i = 0; i < data.size() && i < 5; ++i)
        m.data.data32[i] = data[i];
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c_);
}

void XDesktop::sync() {
    // A round trip with a harmless request: the server handles one connection's requests in order,
    // so its reply proves that the earlier ones are done. It says nothing about whether the
    // manager or a client has reacted yet.
    Freed<xcb_get_input_focus_reply_t> r{xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)};
}

} // namespace pierwick::test
