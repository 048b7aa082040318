#include "XDesktop.h"

#include <xcb/xtest.h>

#include <chrono>
#include <csignal>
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
template <class T>
struct Freed {
    T* p;
    ~Freed() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

bool XDesktop::waitFor(const std::function<bool()>& done, double seconds, const std::function<void()>& pump) {
    const double end = now() + seconds;
    for (;;) {
        if (pump) pump();
        if (done()) return true;
        if (now() > end) return false;
        ::poll(nullptr, 0, 5); // a bounded wait for the server and its clients
    }
}

pid_t XDesktop::spawn(const std::vector<std::string>& argv, int displayFd) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string cache = folder_ + "/cache", config = folder_ + "/config";
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: dies with the test, quiet, on this desktop.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (displayFd == 3) ::fcntl(3, F_SETFD, 0);
    else if (displayFd >= 0) ::dup2(displayFd, 3);
    if (!display_.empty()) ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

void XDesktop::end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        ::poll(nullptr, 0, 5);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

bool XDesktop::startServer(const Options& o) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // The child's copy of the write end is dup2'ed to descriptor 3 without close-on-exec.
    server_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", std::to_string(o.width) + "x" + std::to_string(o.height) + "x24",
                     "-nolisten", "tcp"},
                    fds[1]);
    ::close(fds[1]);
    std::string number;
    const double end = now() + 15;
    while (now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char ch;
        if (::read(fds[0], &ch, 1) != 1) break;
        if (ch == '\n') break;
        number += ch;
    }
    ::close(fds[0]);
    if (number.empty()) {
        noServer_ = true;
        failure_ = "Xvfb could not start (is it installed? tools/setup installs it)";
        return false;
    }
    display_ = ":" + number;
    c_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) {
        noServer_ = true;
        failure_ = "Xvfb started on " + display_ + " but does not answer";
        return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    return true;
}

bool XDesktop::startWindowManager() {
    const std::string ready = folder_ + "/openbox-ready";
    windowManager_ = spawn({"openbox", "--config-file", std::string(PIERWICK_SOURCE_DIR) + "/tests/x11/openbox-test-rc.xml",
                            "--startup", "touch " + ready});
    if (!waitFor([&] { return std::filesystem::exists(ready); }, 15)) {
        failure_ = "openbox did not start";
        return false;
    }
    return true;
}

XDesktop::XDesktop(Options o) {
    char folder[] = "/tmp/pierwick-xdesktop-XXXXXX";
    if (!::mkdtemp(folder)) {
        failure_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    if (!startServer(o) || (o.windowManager && !startWindowManager())) return;
    int x = 40;
    for (std::size_t i = 0; i < o.xtermColours.size(); ++i) {
        const std::string title = "xterm-" + std::to_string(i + 1);
        auto client = startClient({"xterm", "-bg", o.xtermColours[i], "-fg", "white", "-T", title, "-geometry",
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
    ::kill(server_, SIGKILL);
    ::waitpid(server_, nullptr, 0);
    server_ = 0;
}

void XDesktop::pauseWindowManager(bool paused) {
    if (windowManager_ > 0) ::kill(windowManager_, paused ? SIGSTOP : SIGCONT);
}

XDesktop::~XDesktop() {
    pauseWindowManager(false);
    for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) end(*it);
    end(windowManager_);
    if (c_) xcb_disconnect(c_);
    end(server_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

std::optional<XDesktop::Client> XDesktop::startClient(std::vector<std::string> argv, const std::string& title) {
    Client client;
    client.pid = spawn(argv);
    client.title = title;
    clients_.push_back(client.pid);
    const bool listed = waitFor([&] {
        for (xcb_window_t w : clientList(false))
            if (this->title(w) == title) {
                client.window = w;
                return true;
            }
        return false;
    }, 15);
    if (!listed) {
        failure_ = title + " did not appear in the client list";
        return std::nullopt;
    }
    return client;
}

xcb_atom_t XDesktop::atom(const std::string& name) {
    Freed<xcb_intern_atom_reply_t> r{
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr)};
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

namespace {
std::vector<std::uint32_t> words(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    Freed<xcb_get_property_reply_t> r{xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr)};
    if (!r || r->format != 32) return {};
    auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(r.p) / 4);
}
} // namespace

std::vector<xcb_window_t> XDesktop::clientList(bool stacking) {
    return words(c_, root_, atom(stacking ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

std::optional<XDesktop::Rect> XDesktop::frame(xcb_window_t w) {
    Freed<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr)};
    Freed<xcb_translate_coordinates_reply_t> t{
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr)};
    if (!g || !t) return std::nullopt;
    auto e = words(c_, w, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (e.size() != 4) e = {0, 0, 0, 0};
    return Rect{t->dst_x - static_cast<int>(e[0]), t->dst_y - static_cast<int>(e[2]),
                g->width + static_cast<int>(e[0] + e[1]), g->height + static_cast<int>(e[2] + e[3])};
}

std::vector<xcb_atom_t> XDesktop::states(xcb_window_t w) { return words(c_, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM); }

xcb_window_t XDesktop::activeWindow() {
    auto w = words(c_, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return w.empty() ? XCB_NONE : w.front();
}

std::string XDesktop::title(xcb_window_t w) {
    Freed<xcb_get_property_reply_t> r{
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr)};
    if (!r || r->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.p)), xcb_get_property_value_length(r.p));
}

std::optional<std::uint32_t> XDesktop::pixel(int x, int y) {
    Freed<xcb_get_image_reply_t> r{xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr)};
    if (!r || xcb_get_image_data_length(r.p) < 4) return std::nullopt;
    std::uint32_t v;
    std::memcpy(&v, xcb_get_image_data(r.p), 4);
    return v & 0xFFFFFF;
}

std::optional<xcb_keycode_t> XDesktop::keycode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Freed<xcb_get_keyboard_mapping_reply_t> r{xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr)};
    if (!r) return std::nullopt;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.p);
    for (int k = 0; k < count; ++k)
        if (syms[k * r->keysyms_per_keycode] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return std::nullopt;
}

void XDesktop::key(std::uint32_t keysym, bool down) {
    if (auto k = keycode(keysym)) xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *k, 0, root_, 0, 0, 0);
    sync();
}

void XDesktop::pressKeys(const std::vector<std::uint32_t>& keysyms) {
    for (auto k : keysyms) key(k, true);
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) key(*it, false);
}

void XDesktop::movePointer(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, 0, root_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    sync();
}

void XDesktop::button(int b, bool down) {
    xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(b), 0, root_, 0, 0, 0);
    sync();
}

void XDesktop::drag(const std::vector<std::uint32_t>& modifiers, int b, Rect from, Rect to, int steps,
                    const std::function<void()>& betweenSteps) {
    movePointer(from.x, from.y);
    for (auto m : modifiers) key(m, true);
    button(b, true);
    for (int i = 1; i <= steps; ++i) {
        if (betweenSteps) betweenSteps();
        movePointer(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    }
    if (betweenSteps) betweenSteps();
    button(b, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) key(*it, false);
}

void XDesktop::askWindowManager(xcb_window_t window, const std::string& type, const std::vector<std::uint32_t>& data) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = atom(type);
    for (size_t i = 0; i < data.size() && i < 5; ++i) m.data.data32[i] = data[i];
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c_);
}

void XDesktop::sync() {
    Freed<xcb_get_input_focus_reply_t> r{xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)};
}

} // namespace pierwick::test
