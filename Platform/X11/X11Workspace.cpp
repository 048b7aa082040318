/*
 * Presents the processes behind the window manager's client windows as applications that can be
 * listed, activated, minimised, closed or signalled. Queries regroup the windows by pid each time;
 * only the order of first sight and the last active pid are remembered, and these decide which
 * client-list changes become notices. A change comes in through the listener set up by the
 * constructor, is judged in changed, and goes through notify to the observers as tasks posted to
 * the connection's loop. windowsOf, describe and signal take no lock themselves, so the public
 * methods take it before calling them.
 */
#include "X11Workspace.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace pierwick::x11 {

using platform::RunningApplication;

X11Workspace::X11Workspace(X11Connection& x, X11Clients& clients, X11WindowActions& actions)
    : x_(x), clients_(clients), actions_(actions) {
    // Pids that already have windows are numbered before listening starts, so a further window of
    // theirs raises no didLaunch.
    for (xcb_window_t w : clients_.inMappingOrder())
        if (int pid = clients_.pid(w); pid > 0 && !firstSeen_.count(pid)) firstSeen_[pid] = seen_++;
    const xcb_window_t active = clients_.activeWindow();
    // Set beforehand so that a repeated activation of the application already in front is not
    // reported.
    activePid_ = active == XCB_NONE ? 0 : clients_.pid(active);
    listener_ = clients_.listen([this](X11Clients::Change change, xcb_window_t w) { changed(change, w); });
}

X11Workspace::~X11Workspace() {
    // The listener captures this, so it must not outlive the object.
    clients_.unlisten(listener_);
}

std::vector<xcb_window_t> X11Workspace::windowsOf(int pid) {
    std::vector<xcb_window_t> out;
    // Keeps windows without a usable pid from being lumped into one application. It also protects
    // signal, which stops when no windows are found: kill with 0 or a negative pid would reach
    // whole groups of processes.
    if (pid <= 0) return out;
    for (xcb_window_t w : clients_.frontToBack())
        if (clients_.pid(w) == pid) out.push_back(w);
    return out;
}

std::optional<RunningApplication> X11Workspace::describe(int pid, const std::vector<xcb_window_t>& windows,
                                                         bool fromEvents) {
    if (windows.empty()) return std::nullopt;
    RunningApplication app;
    app.pid = pid;
    char path[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no terminating zero, so the length comes from n. When the link can't be
    // read, the path stays empty and the rest is still filled in.
    if (auto n = ::readlink(link.c_str(), path, sizeof path - 1); n > 0) app.executablePath.assign(path, n);
    app.name = clients_.className(windows.front());
    if (app.name.empty()) app.name = clients_.title(windows.front());
    // Hidden holds until one window proves to be shown; when asking the server, a window whose
    // state can't be read does not count as shown.
    app.hidden = true;
    for (xcb_window_t w : windows)
        if (fromEvents ? !clients_.isHidden(w) : [&] {
                auto s = clients_.state(w);
                return s && !s->hidden;
            }()) {
            app.hidden = false;
            break;
        }
    const xcb_window_t active = fromEvents ? clients_.lastActive() : clients_.activeWindow();
    app.active = active != XCB_NONE && clients_.pid(active) == pid;
    return app;
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    auto l = x_.lock();
    std::map<int, std::vector<xcb_window_t>> windows;
    for (xcb_window_t w : clients_.frontToBack())
        if (int pid = clients_.pid(w); pid > 0) windows[pid].push_back(w);
    // Mapping order does not change when windows are raised, unlike stacking order. A pid left
    // unnumbered here would be given 0 by the lookup below and sort among the earliest.
    for (xcb_window_t w : clients_.inMappingOrder())
        if (int pid = clients_.pid(w); pid > 0 && !firstSeen_.count(pid)) firstSeen_[pid] = seen_++;
    std::vector<std::pair<std::uint64_t, RunningApplication>> ordered;
    for (auto& [pid, list] : windows) {
        if (auto app = describe(pid, list)) ordered.emplace_back(firstSeen_[pid], std::move(*app));
    }
    // The map yields applications by pid, so they are put back in order of first sight: pid 900
    // numbered 0 comes before pid 300 numbered 1.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RunningApplication> out;
    for (auto& [order, app] : ordered)
        out.push_back(std::move(app));
    return out;
}

std::optional<RunningApplication> X11Workspace::application(int pid) {
    auto l = x_.lock();
    return describe(pid, windowsOf(pid));
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    auto l = x_.lock();
    const xcb_window_t active = clients_.activeWindow();
    if (active == XCB_NONE) return std::nullopt;
    const int pid = clients_.pid(active);
    return describe(pid, windowsOf(pid));
}

bool X11Workspace::activate(int pid, bool) {
    auto l = x_.lock();
    auto windows = windowsOf(pid);
    if (windows.empty()) return false;
    // Its front window, a shown one if it has any.
    xcb_window_t front = windows.front();
    // If no window is shown, front stays the topmost one, and activation is asked for that.
    for (xcb_window_t w : windows)
        if (auto s = clients_.state(w); s && !s->hidden) {
            front = w;
            break;
        }
    return actions_.activate(front, kTimeout) == platform::AXError::success;
}

bool X11Workspace::hide(int pid) {
    auto l = x_.lock();
    auto windows = windowsOf(pid);
    for (xcb_window_t w : windows)
        actions_.setMinimized(w, true, kTimeout);
    // Tells whether the application had windows, not whether they were minimised; the result for
    // each window is dropped.
    return !windows.empty();
}

bool X11Workspace::unhide(int pid) {
    auto l = x_.lock();
    auto windows = windowsOf(pid);
    for (xcb_window_t w : windows)
        actions_.setMinimized(w, false, kTimeout);
    return !windows.empty();
}

bool X11Workspace::signal(int pid, int signalNumber) {
    auto windows = windowsOf(pid);
    if (windows.empty()) return false;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // One window naming another host is enough to send no signal, while a window that names no
    // machine is taken as local.
    for (xcb_window_t w : windows)
        if (auto machine = clients_.machine(w); !machine.empty() && machine != host) return false;
    return ::kill(pid, signalNumber) == 0;
}

bool X11Workspace::terminate(int pid) {
    auto l = x_.lock();
    auto windows = windowsOf(pid);
    if (windows.empty()) return false;
    for (xcb_window_t w : windows)
        actions_.close(w);
    // The result is dropped: for a remote client the close requests are all that goes out, and
    // true still means that windows were found.
    signal(pid, SIGTERM);
    return true;
}

bool X11Workspace::forceTerminate(int pid) {
    auto l = x_.lock();
    return signal(pid, SIGKILL);
}

void X11Workspace::activateSelf() {
    activate(static_cast<int>(::getpid()), false);
}

platform::Workspace::ObserverId
X11Workspace::observe(Notice notice, std::function<void(const RunningApplication&)> handler) {
    auto l = x_.lock();
    const ObserverId id = nextObserver_++;
    // Held by shared_ptr so that posted notices can refer to the handler weakly: once
    // removeObserver erases it, a notice still waiting in the loop finds nothing to call.
    observers_[id] = {notice,
                      std::make_shared<std::function<void(const RunningApplication&)>>(std::move(handler))};
    return id;
}

void X11Workspace::removeObserver(ObserverId id) {
    auto l = x_.lock();
    observers_.erase(id);
}

void X11Workspace::changed(X11Clients::Change change, xcb_window_t w) {
    const int pid = w == XCB_NONE ? 0 : clients_.pid(w);
    // An application launches with its first window and ends with its last. If pid 500 opens two
    // windows and closes both, only the first opening and the second closing give a notice.
    if (change == X11Clients::Change::added && pid > 0 && !firstSeen_.count(pid)) {
        firstSeen_[pid] = seen_++;
        notify(Notice::didLaunch, pid, w);
    } else if (change == X11Clients::Change::removed && pid > 0 && firstSeen_.count(pid)) {
        auto rest = windowsOf(pid);
        // Leaves the departing window out even if the client list still holds it; otherwise the
        // last window would not be seen as the last.
        std::erase(rest, w);
        if (rest.empty()) {
            firstSeen_.erase(pid);
            notify(Notice::didTerminate, pid, w);
        }
    } else if (change == X11Clients::Change::activated && pid != activePid_) {
        // Stored even when it is 0, so going from an application to no active window and back
        // reports its activation again.
        activePid_ = pid;
        if (pid > 0) notify(Notice::didActivate, pid, w);
    }
}

void X11Workspace::notify(Notice notice, int pid, xcb_window_t window) {
    RunningApplication app;
    app.pid = pid;
    // The window the notice is of is the app's front one: its first, or the one just activated.
    if (notice == Notice::didTerminate)
        app.terminated = true;
    else if (auto described = describe(pid, {window}, true))
        app = *described;
    for (auto& [id, o] : observers_) {
        if (o.notice != notice) continue;
        std::weak_ptr<std::function<void(const RunningApplication&)>> handler = o.handler;
        // Posted rather than called here, so handlers run from the loop and not in the middle of
        // handling the change; app is copied into the task.
        x_.loop().post([handler, app] {
            if (auto h = handler.lock()) (*h)(app);
        });
    }
}

std::shared_ptr<const platform::Picture> X11Workspace::applicationIcon(int pid) {
    auto l = x_.lock();
    // The frontmost window with a usable icon decides, even if one further back has a larger
    // picture.
    for (xcb_window_t w : windowsOf(pid))
        if (auto icon = largestIcon(x_.cardinals(w, x_.atom(Atom::NetWmIcon), XCB_ATOM_CARDINAL, 1 << 20)))
            return icon;
    return nullptr;
}

std::shared_ptr<const platform::Picture> X11Workspace::largestIcon(const std::vector<std::uint32_t>& words) {
    // best equal to words.size() stands for no picture found.
    std::size_t best = words.size(), bestArea = 0;
    for (std::size_t i = 0; i + 2 <= words.size();) {
        // Widened to 64 bits because the product of two 32-bit sizes can exceed 32 bits and would
        // then slip past the length check. Pictures accepted before a malformed one still count.
        const std::uint64_t area = static_cast<std::uint64_t>(words[i]) * words[i + 1];
        if (area == 0 || area > words.size() - i - 2) break; // a picture longer than the value: malformed
        if (area > bestArea) best = i, bestArea = static_cast<std::size_t>(area);
        // Steps over the two size words and the pixels: a 16 by 16 picture at 0 takes 258 words,
        // so the next one starts at index 258.
        i += 2 + static_cast<std::size_t>(area);
    }
    if (best == words.size()) return nullptr;
    auto picture = std::make_shared<platform::Picture>();
    picture->width = static_cast<int>(words[best]);
    picture->height = static_cast<int>(words[best + 1]);
    picture->rgba.reserve(bestArea * 4);
    for (std::size_t k = 0; k < bestArea; ++k) {
        // Moves alpha from the top byte to the end: 0x80FF4020 becomes the bytes FF, 40, 20, 80.
        const std::uint32_t argb = words[best + 2 + k];
        picture->rgba.insert(picture->rgba.end(),
                             {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                              static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
    }
    return picture;
}

} // namespace pierwick::x11
