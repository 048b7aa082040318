/*
 * Builds the window features' ports over one shared connection, or none of them. connect() opens
 * the connection and looks for a window manager before the constructor runs, so the ports exist
 * only on a display that passed both tests. over() then combines them with the host's other
 * services.
 */
#include "X11Desktop.h"

namespace pierwick::x11 {

namespace {
// The window manager's check window names itself: then an EWMH window manager runs.
bool hasEwmhWindowManager(X11Connection& x) {
    const xcb_atom_t check = x.atom(Atom::NetSupportingWmCheck);
    auto wm = x.cardinal(x.root(), check, XCB_ATOM_WINDOW);
    // The root's property can outlive the window manager that set it. The second read then finds
    // no such window, or one that does not name itself: if the root names 0x400001, that window
    // must name 0x400001 too.
    return wm && *wm != XCB_NONE && x.cardinal(*wm, check, XCB_ATOM_WINDOW) == wm;
}

// Writes to the log directly, since connect() also reports when there is no X11Connection to log
// through.
void say(platform::Log& log, const std::string& message) {
    log.write(platform::LogLevel::Notice, X11Connection::kSubsystem, X11Connection::kLogCategory, message);
}
} // namespace

std::unique_ptr<X11Desktop> X11Desktop::connect(const std::string& displayName, platform::MainLoop& loop,
                                                platform::Log& log) {
    auto connection = X11Connection::open(displayName, loop, log);
    if (!connection) {
        say(log, "No X display answers; the window features use the simulated desktop");
        return nullptr;
    }
    if (!hasEwmhWindowManager(*connection)) {
        say(log, "The X display has no EWMH window manager; the window features stay off");
        return nullptr;
    }
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(connection), displayName));
}

bool X11Desktop::displayAnswers() const {
    // A second connection under the same name, independent of the lost one. It is disconnected
    // either way, as xcb requires even after an error.
    xcb_connection_t* probe = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), nullptr);
    const bool answers = !xcb_connection_has_error(probe);
    xcb_disconnect(probe);
    return answers;
}

platform::Platform X11Desktop::over(const platform::Platform& b, platform::Workspace& applications) {
    // Entries are matched by position, so their order must stay that of platform::Platform.
    return platform::Platform{b.mainLoop,
                              b.defaults,
                              b.notifications,
                              b.log,
                              b.bundle,
                              b.processes,
                              b.containerPreferences,
                              applications,
                              screens_,
                              accessibility_,
                              windowServer_,
                              b.screenCapture,
                              b.calendar,
                              hotKeys_,
                              keyboardLayout_,
                              trust_,
                              events_,
                              b.serviceManagement,
                              b.statusBar,
                              b.appearance,
                              b.pasteboard,
                              b.sound,
                              b.dockControl,
                              b.serialQueues};
}

// Members are initialised in the order the class declares them, whatever this list says, and later
// ones take references to earlier ones: hotKeys_ needs keymap_, heldKeys_ and clients_.
// Destruction runs in reverse, so connection_ outlives the ports using it. The connection must not
// be null.
X11Desktop::X11Desktop(std::unique_ptr<X11Connection> connection, std::string displayName)
    : displayName_(std::move(displayName)), connection_(std::move(connection)), keymap_(*connection_),
      screens_(*connection_), clients_(*connection_, screens_), actions_(*connection_, clients_, screens_),
      accessibility_(*connection_, clients_, actions_), windowServer_(*connection_, clients_),
      rawInput_(*connection_), heldKeys_(*connection_, rawInput_),
      hotKeys_(*connection_, keymap_, heldKeys_, clients_), keyboardLayout_(*connection_, keymap_),
      events_(*connection_, rawInput_, keymap_, screens_, clients_, actions_),
      workspace_(*connection_, clients_, actions_), trust_(accessibility_) {}

} // namespace pierwick::x11
