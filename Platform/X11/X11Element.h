#pragma once
// An Accessibility element of the X11 backend: the system-wide element, an application (a pid), a
// client window, or a window's close or minimise button. Equal when they name the same object.

#include "Platform/Accessibility.h"

#include <xcb/xcb.h>

namespace pierwick::x11 {

struct X11Element final : platform::ElementRef {
    enum class Kind { systemWide, application, window, closeButton, minimizeButton };

    X11Element(Kind kind, int pid, xcb_window_t window, float timeout = 0)
        : kind(kind), pid(pid), window(window), timeout(timeout) {}
    bool sameAs(const platform::ElementRef& other) const override {
        auto o = dynamic_cast<const X11Element*>(&other);
        return o && o->kind == kind && o->window == window && (kind != Kind::application || o->pid == pid);
    }
    std::size_t hash() const override {
        return std::hash<std::uint64_t>()(
            (static_cast<std::uint64_t>(kind) << 60) ^
            (kind == Kind::application ? static_cast<std::uint64_t>(pid) : window));
    }
    static const X11Element* of(const platform::Element& e) {
        return dynamic_cast<const X11Element*>(e.ref());
    }
    static platform::Element make(Kind kind, int pid, xcb_window_t window, float timeout = 0) {
        return platform::Element(std::make_shared<X11Element>(kind, pid, window, timeout));
    }

    const Kind kind;
    const int pid;             // the application's; for windows and buttons as read when made
    const xcb_window_t window; // the client window of a window or button
    mutable float timeout;     // how long calls to it wait; 0: the default
};

} // namespace pierwick::x11
