/*
 * Answers accessibility requests about applications and windows from the X server's state. An
 * element is only a description (a kind, a pid, a window id and a timeout), so what it names is
 * looked up again when it is used and may have gone in the meantime. Requests that touch the
 * server take the connection's lock, unpack the element and branch on its kind; the private
 * helpers take no lock and rely on their caller's. Reads go to clients_, changes to actions_ and
 * observers to notifications_.
 */
#include "X11Accessibility.h"

#include <cerrno>
#include <csignal>
#include <set>

namespace pierwick::x11 {

using platform::AttributeValue;
using platform::AXAction;
using platform::AXAttribute;
using platform::AXError;
using platform::AXGeometry;
using platform::AXNotification;
using platform::AXRole;
using platform::AXSubrole;
using platform::Element;
using platform::Value;

namespace {
platform::Accessibility::Copied found(AttributeValue v) {
    return {AXError::success, std::move(v)};
}
platform::Accessibility::Copied failed(AXError e) {
    return {e, std::nullopt};
}
} // namespace

Element X11Accessibility::createSystemWide() {
    return X11Element::make(Kind::systemWide, 0, XCB_NONE);
}
// The pid is not checked here; a process that does not exist shows up as invalidUIElement when an
// attribute is read or set.
Element X11Accessibility::createApplication(int pid) {
    return X11Element::make(Kind::application, pid, XCB_NONE);
}

// An application keeps the pid of `from`, while a window or button gets the pid its window reports
// now.
Element X11Accessibility::element(const X11Element& from, Kind kind, xcb_window_t window) {
    // Elements handed out wait as long as the element they were read from.
    const int pid = kind == Kind::application ? from.pid : clients_.pid(window);
    return X11Element::make(kind, pid, window, from.timeout);
}

// Signal 0 delivers nothing and only tests whether the process can be signalled. EPERM means that
// it exists but belongs to another user. Zero and negative pids are refused first, because kill
// would take them as process groups.
bool X11Accessibility::processExists(int pid) const {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Lists the application's windows front to back, an order callers rely on when they take the first
// one. Minimised windows count on whichever desktop they are, others only on the current desktop,
// and a window whose state cannot be read is left out.
std::vector<xcb_window_t> X11Accessibility::windowsOf(int pid) {
    std::vector<xcb_window_t> out;
    for (xcb_window_t w : clients_.frontToBack()) {
        if (clients_.pid(w) != pid) continue;
        auto s = clients_.seenState(w);
        if (s && (s->hidden || clients_.onCurrentDesktop(*s))) out.push_back(w);
    }
    return out;
}

// Prefers the active window when it belongs to this process, otherwise takes the frontmost window
// that is not hidden. With every window minimised the answer is XCB_NONE, which callers must
// handle before using it.
xcb_window_t X11Accessibility::focusedWindowOf(int pid) {
    const xcb_window_t active = clients_.activeWindow();
    if (active != XCB_NONE && clients_.isClient(active) && clients_.pid(active) == pid) return active;
    for (xcb_window_t w : windowsOf(pid))
        if (auto s = clients_.seenState(w); s && !s->hidden) return w;
    return XCB_NONE;
}

platform::Accessibility::Copied X11Accessibility::copyAttributeValue(const Element& element,
                                                                     AXAttribute attribute) {
    // Held until the return, so the helpers called below see one consistent state and need no lock
    // of their own.
    auto l = x_.lock();
    const X11Element* e = X11Element::of(element);
    if (!e) return failed(AXError::illegalArgument);
    if (x_.isLost()) return failed(AXError::cannotComplete);
    switch (e->kind) {
    case Kind::systemWide:
        if (attribute == AXAttribute::focusedApplication) {
            const xcb_window_t active = clients_.activeWindow();
            // No active window is an ordinary state, so it is reported as a missing value and not
            // as a failed request.
            if (active == XCB_NONE) return failed(AXError::noValue);
            return found(X11Element::make(Kind::application, clients_.pid(active), XCB_NONE, e->timeout));
        }
        return failed(AXError::attributeUnsupported);
    case Kind::application:
        return application(*e, attribute);
    case Kind::window:
        return window(*e, attribute);
    case Kind::closeButton:
    case Kind::minimizeButton:
        return button(*e, attribute);
    }
    // Each case above returns, so this is reached only by a kind the switch does not name.
    return failed(AXError::illegalArgument);
}

platform::Accessibility::Copied X11Accessibility::application(const X11Element& e, AXAttribute attribute) {
    // Tests the process and not its windows, so a running application without windows still
    // answers, with an empty title and empty lists.
    if (!processExists(e.pid)) return failed(AXError::invalidUIElement);
    // The window list costs a state read per window: only for the attributes that need it.
    static const std::set<AXAttribute> fromWindows{AXAttribute::title, AXAttribute::windows,
                                                   AXAttribute::children, AXAttribute::hidden};
    // An attribute that reads `windows` below must also be in the set above; otherwise it would
    // see an empty list even when the application has windows.
    const auto windows = fromWindows.count(attribute) ? windowsOf(e.pid) : std::vector<xcb_window_t>{};
    auto list = [&] {
        AttributeValue::Array out;
        for (xcb_window_t w : windows)
            out.emplace_back(element(e, Kind::window, w));
        return AttributeValue(std::move(out));
    };
    if (attribute == AXAttribute::role) return found(AXRole::application);
    // There is no title of the application itself to read, so the class name of its frontmost
    // window stands in for it.
    if (attribute == AXAttribute::title)
        return found(Value(windows.empty() ? std::string() : clients_.className(windows.front())));
    if (attribute == AXAttribute::windows || attribute == AXAttribute::children) return found(list());
    if (attribute == AXAttribute::frontmost) {
        const xcb_window_t active = clients_.activeWindow();
        return found(Value(active != XCB_NONE && clients_.pid(active) == e.pid));
    }
    if (attribute == AXAttribute::hidden) {
        // Hidden means at least one window, and all of them hidden. Two minimised windows give
        // true, one minimised and one shown give false, and no windows give false.
        bool hidden = !windows.empty();
        for (xcb_window_t w : windows)
            if (auto s = clients_.seenState(w); s && !s->hidden) hidden = false;
        return found(Value(hidden));
    }
    // Both attributes get the same answer, as no separate main window is tracked.
    if (attribute == AXAttribute::focusedWindow || attribute == AXAttribute::mainWindow) {
        const xcb_window_t w = focusedWindowOf(e.pid);
        if (w == XCB_NONE) return failed(AXError::noValue);
        return found(element(e, Kind::window, w));
    }
    return failed(AXError::attributeUnsupported);
}

platform::Accessibility::Copied X11Accessibility::window(const X11Element& e, AXAttribute attribute) {
    const xcb_window_t w = e.window;
    // A window that is no longer a client, or whose state cannot be read, makes the element
    // invalid for every attribute. The single state read here then serves position, size, frame
    // and the flags, so they match within one call.
    auto s = clients_.isClient(w) ? clients_.seenState(w) : std::nullopt;
    if (!s) return failed(AXError::invalidUIElement);
    if (attribute == AXAttribute::role) return found(AXRole::window);
    if (attribute == AXAttribute::subrole) {
        const xcb_atom_t type = clients_.windowType(w);
        if (type == x_.atom(Atom::NetWmWindowTypeNormal)) return found(AXSubrole::standardWindow);
        if (type == x_.atom(Atom::NetWmWindowTypeDialog)) return found(AXSubrole::dialog);
        if (type == x_.atom(Atom::NetWmWindowTypeUtility) || type == x_.atom(Atom::NetWmWindowTypeToolbar))
            return found(AXSubrole::floatingWindow);
        // A window of another type is still a valid window; it gets the unknown subrole and no
        // error.
        return found(AXSubrole::unknown);
    }
    if (attribute == AXAttribute::title) return found(Value(clients_.title(w)));
    if (attribute == AXAttribute::position) return found(AXGeometry::point(s->frame.origin()));
    if (attribute == AXAttribute::size) return found(AXGeometry::size(s->frame.size()));
    if (attribute == AXAttribute::frame) return found(AXGeometry::rect(s->frame));
    if (attribute == AXAttribute::minimized) return found(Value(s->hidden));
    if (attribute == AXAttribute::fullScreen)
        return found(Value(s->has(x_.atom(Atom::NetWmStateFullscreen))));
    // Maximised by the window manager, in either direction (a manager's side tiling included).
    if (attribute == AXAttribute::zoomed)
        return found(Value(s->has(x_.atom(Atom::NetWmStateMaximizedVert)) ||
                           s->has(x_.atom(Atom::NetWmStateMaximizedHorz))));
    if (attribute == AXAttribute::focused) return found(Value(clients_.activeWindow() == w));
    // A window is main when it is the one focusedWindowOf picks for its process, so it can be main
    // while another application is active. `focused` above is stricter and needs the active window
    // itself.
    if (attribute == AXAttribute::main) return found(Value(focusedWindowOf(clients_.pid(w)) == w));
    if (attribute == AXAttribute::parent)
        return found(X11Element::make(Kind::application, clients_.pid(w), XCB_NONE, e.timeout));
    if (attribute == AXAttribute::closeButton) return found(element(e, Kind::closeButton, w));
    if (attribute == AXAttribute::minimizeButton) return found(element(e, Kind::minimizeButton, w));
    // The buttons are not X windows of their own: they carry this window's id and differ from it
    // only in kind.
    if (attribute == AXAttribute::children)
        return found(
            AttributeValue::Array{element(e, Kind::closeButton, w), element(e, Kind::minimizeButton, w)});
    return failed(AXError::attributeUnsupported);
}

platform::Accessibility::Copied X11Accessibility::button(const X11Element& e, AXAttribute attribute) {
    // A button lives exactly as long as its window, so the window is what gets checked.
    if (!clients_.isClient(e.window) || !clients_.seenState(e.window))
        return failed(AXError::invalidUIElement);
    if (attribute == AXAttribute::role) return found(AXRole::button);
    if (attribute == AXAttribute::subrole)
        return found(e.kind == Kind::closeButton ? AXSubrole::closeButton : AXSubrole::minimizeButton);
    if (attribute == AXAttribute::parent || attribute == AXAttribute::window)
        return found(element(e, Kind::window, e.window));
    return failed(AXError::attributeUnsupported);
}

// Only windows and applications have attributes that can be set; the system-wide element and the
// buttons answer attributeUnsupported whatever the value.
AXError X11Accessibility::setAttributeValue(const Element& element, AXAttribute attribute,
                                            const AttributeValue& value) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(element);
    if (!e) return AXError::illegalArgument;
    if (x_.isLost()) return AXError::cannotComplete;
    if (e->kind == Kind::window) return setOnWindow(*e, attribute, value);
    if (e->kind == Kind::application) return setOnApplication(*e, attribute, value);
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::setOnWindow(const X11Element& e, AXAttribute attribute,
                                      const AttributeValue& value) {
    const xcb_window_t w = e.window;
    if (!clients_.isClient(w)) return AXError::invalidUIElement;
    // Null when the value is no geometry. The kind is tested as well, since a point and a size
    // both keep their numbers in `a` and `b` and could otherwise be taken for each other.
    const auto* g = value.asGeometry();
    if (attribute == AXAttribute::position) {
        if (!g || g->kind != AXGeometry::Kind::point) return AXError::illegalArgument;
        // Only the position is passed on; the empty size marks that part as not requested. Setting
        // the size below does the reverse.
        return actions_.setFrame(w, platform::TopLeftPoint{g->a, g->b}, std::nullopt, timeout(e));
    }
    if (attribute == AXAttribute::size) {
        if (!g || g->kind != AXGeometry::Kind::size) return AXError::illegalArgument;
        return actions_.setFrame(w, std::nullopt, platform::Size{g->a, g->b}, timeout(e));
    }
    // Empty when the value cannot be read as a flag, which the attributes below turn into
    // illegalArgument. An attribute not handled here reaches attributeUnsupported whatever its
    // value.
    auto flag = value.truth();
    if (attribute == AXAttribute::minimized)
        return flag ? actions_.setMinimized(w, *flag, timeout(e)) : AXError::illegalArgument;
    if (attribute == AXAttribute::fullScreen)
        return flag ? actions_.setFullScreen(w, *flag, timeout(e)) : AXError::illegalArgument;
    if (attribute == AXAttribute::main || attribute == AXAttribute::focused) {
        if (!flag) return AXError::illegalArgument;
        // Only true has an effect. Setting false reports success and leaves the focus where it is.
        return *flag ? actions_.activate(w, timeout(e)) : AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::setOnApplication(const X11Element& e, AXAttribute attribute,
                                           const AttributeValue& value) {
    if (!processExists(e.pid)) return AXError::invalidUIElement;
    if (attribute == AXAttribute::frontmost) {
        auto flag = value.truth();
        if (!flag) return AXError::illegalArgument;
        if (!*flag) return AXError::success;
        // The active window is kept if it is already this application's, otherwise its frontmost
        // shown window is activated. If the front window is minimised and the second is shown, the
        // second comes forward; if all are minimised, the request fails with cannotComplete and
        // none is restored.
        const xcb_window_t w = focusedWindowOf(e.pid);
        return w == XCB_NONE ? AXError::cannotComplete : actions_.activate(w, timeout(e));
    }
    if (attribute == AXAttribute::focusedWindow) {
        const auto* target = value.asElement() ? X11Element::of(*value.asElement()) : nullptr;
        // The null test has to come first, as the rest reads the target. A button element is
        // refused although it carries a window id, and so is a window of another process.
        if (!target || target->kind != Kind::window || clients_.pid(target->window) != e.pid)
            return AXError::illegalArgument;
        return actions_.activate(target->window, timeout(e));
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::setFrame(const Element& window, const platform::TopLeftRect& frame) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(window);
    if (!e) return AXError::illegalArgument;
    if (x_.isLost()) return AXError::cannotComplete;
    if (e->kind != Kind::window) return AXError::attributeUnsupported;
    if (!clients_.isClient(e->window)) return AXError::invalidUIElement;
    // Passes position and size in one request, where setting the two attributes one after the
    // other would make two.
    return actions_.setFrame(e->window, frame.origin(), frame.size(), timeout(*e));
}

// `settable` is written only on success. The attributes named here must match those that
// setOnWindow and setOnApplication handle, so a change there needs one here too. Buttons and the
// system-wide element succeed with false.
AXError X11Accessibility::isAttributeSettable(const Element& element, AXAttribute attribute, bool& settable) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(element);
    if (!e) return AXError::illegalArgument;
    if (e->kind == Kind::window) {
        if (!clients_.isClient(e->window)) return AXError::invalidUIElement;
        settable = attribute == AXAttribute::position || attribute == AXAttribute::size ||
                   attribute == AXAttribute::minimized || attribute == AXAttribute::main ||
                   attribute == AXAttribute::focused || attribute == AXAttribute::fullScreen;
    } else {
        settable = e->kind == Kind::application &&
                   (attribute == AXAttribute::frontmost || attribute == AXAttribute::focusedWindow);
    }
    return AXError::success;
}

AXError X11Accessibility::performAction(const Element& element, AXAction action) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(element);
    if (!e) return AXError::illegalArgument;
    if (x_.isLost()) return AXError::cannotComplete;
    // Windows and both buttons depend on a live client window; the other two kinds have none and
    // fall through to actionUnsupported.
    if (e->kind != Kind::systemWide && e->kind != Kind::application && !clients_.isClient(e->window))
        return AXError::invalidUIElement;
    // Raising a window takes the same path as setting its `main` or `focused` to true.
    if (e->kind == Kind::window && action == AXAction::raise)
        return actions_.activate(e->window, timeout(*e));
    if (e->kind == Kind::closeButton && action == AXAction::press) return actions_.close(e->window);
    // A press asks for the minimised state and does not toggle it; restoring a window goes through
    // setting `minimized` to false.
    if (e->kind == Kind::minimizeButton && action == AXAction::press)
        return actions_.setMinimized(e->window, true, timeout(*e));
    return AXError::actionUnsupported;
}

// On the system-wide element this changes the default and not that element's own timeout. On
// another element it changes the element itself, and elements read from it afterwards inherit the
// value; those handed out earlier keep theirs. Zero is accepted, a negative value is refused.
AXError X11Accessibility::setMessagingTimeout(const Element& element, float seconds) {
    const X11Element* e = X11Element::of(element);
    if (!e || seconds < 0) return AXError::illegalArgument;
    if (e->kind == Kind::systemWide)
        setDefaultTimeout(seconds);
    else
        e->timeout = seconds;
    return AXError::success;
}

AXError X11Accessibility::copyElementAtPosition(const Element& asked, float px, float py, Element& result) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(asked);
    if (!e || (e->kind != Kind::systemWide && e->kind != Kind::application)) return AXError::illegalArgument;
    if (x_.isLost()) return AXError::cannotComplete;
    for (xcb_window_t w : clients_.frontToBack()) {
        // For an application element, windows of other processes are skipped and not treated as
        // covering, so the window found may lie behind another application's window at that point.
        if (e->kind == Kind::application && clients_.pid(w) != e->pid) continue;
        auto s = clients_.seenState(w);
        // Stricter than windowsOf: a minimised window keeps a frame but is not on the screen, so
        // it must not be hit.
        if (!s || s->hidden || !clients_.onCurrentDesktop(*s)) continue;
        const auto& f = s->frame;
        // The first match is the topmost one because the walk goes front to back. The right and
        // bottom edges are excluded: a window at x 0 with width 100 contains 99.5 but not 100,
        // which belongs to a neighbour starting there.
        if (px >= f.minX() && px < f.maxX() && py >= f.minY() && py < f.maxY()) {
            result = element(*e, Kind::window, w);
            return AXError::success;
        }
    }
    return AXError::noValue;
}

AXError X11Accessibility::pid(const Element& element, int& pid) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(element);
    if (!e || e->kind == Kind::systemWide) return AXError::illegalArgument;
    // An application answers with its stored pid without a check that it still runs. A window or
    // button asks its window, and a result of 0 or less becomes invalidUIElement, with `pid`
    // already overwritten by then.
    pid = e->kind == Kind::application ? e->pid : clients_.pid(e->window);
    return pid > 0 ? AXError::success : AXError::invalidUIElement;
}

AXError X11Accessibility::windowNumber(const Element& element, std::uint32_t& number) {
    const X11Element* e = X11Element::of(element);
    if (!e) return AXError::illegalArgument;
    // The kind comes from the element alone, so this is settled before taking the lock. A button
    // is refused too, though it carries its window's id.
    if (e->kind != Kind::window) return AXError::failure;
    auto l = x_.lock();
    if (!clients_.isClient(e->window)) return AXError::invalidUIElement;
    number = e->window;
    return AXError::success;
}

// The process is not checked here. The returned id is what the calls below use to name the
// observer, up to destroyObserver.
platform::Accessibility::ObserverId X11Accessibility::createObserver(int pid, NotificationHandler handler) {
    auto l = x_.lock();
    return notifications_.create(pid, std::move(handler));
}

AXError X11Accessibility::addNotification(ObserverId observer, const Element& element,
                                          AXNotification notification) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(element);
    // Only the element is checked here; an unknown observer or an unsupported notification is left
    // to notifications_ to judge.
    return e ? notifications_.add(observer, *e, notification) : AXError::illegalArgument;
}

AXError X11Accessibility::removeNotification(ObserverId observer, const Element& element,
                                             AXNotification notification) {
    auto l = x_.lock();
    const X11Element* e = X11Element::of(element);
    return e ? notifications_.remove(observer, *e, notification) : AXError::illegalArgument;
}

void X11Accessibility::destroyObserver(ObserverId observer) {
    auto l = x_.lock();
    notifications_.destroy(observer);
}

} // namespace pierwick::x11
