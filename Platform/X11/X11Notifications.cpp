/*
 * Turns the client tracker's changes into calls of accessibility observers' handlers. The
 * constructor listens to the tracker; create() makes an observer for one process, and add() and
 * remove() edit its registrations. A change runs through changed(), which names the notifications,
 * to post(), which queues a call on the main loop for each observer that hears it. The observer
 * owns its handler and queued calls hold it weakly, so destroy() also silences calls still
 * waiting.
 */
#include "X11Notifications.h"

#include <algorithm>

namespace pierwick::x11 {

using platform::AXError;
using platform::AXNotification;

X11Notifications::X11Notifications(X11Connection& x, X11Clients& clients) : x_(x), clients_(clients) {
    listener_ = clients_.listen([this](X11Clients::Change change, xcb_window_t w) { changed(change, w); });
}

X11Notifications::~X11Notifications() {
    clients_.unlisten(listener_);
}

X11Notifications::ObserverId X11Notifications::create(int pid,
                                                      platform::Accessibility::NotificationHandler handler) {
    const ObserverId id = next_++;
    observers_[id] = {
        pid, std::make_shared<platform::Accessibility::NotificationHandler>(std::move(handler)), {}};
    return id;
}

// The element must belong to the observer's process and be an application or a window; a window
// the tracker no longer lists is an invalid element instead. Adding the same registration twice
// stores it twice, but post() still makes one call per observer.
AXError X11Notifications::add(ObserverId observer, const X11Element& e, AXNotification notification) {
    auto o = observers_.find(observer);
    if (o == observers_.end() || e.pid != o->second.pid ||
        (e.kind != X11Element::Kind::application && e.kind != X11Element::Kind::window))
        return AXError::illegalArgument;
    if (e.kind == X11Element::Kind::window && !clients_.isClient(e.window)) return AXError::invalidUIElement;
    o->second.registrations.push_back({e.kind, e.window, notification});
    return AXError::success;
}

AXError X11Notifications::remove(ObserverId observer, const X11Element& e, AXNotification notification) {
    auto o = observers_.find(observer);
    if (o == observers_.end()) return AXError::illegalArgument;
    auto& regs = o->second.registrations;
    const auto before = regs.size();
    // Erases every equal registration, so one remove() undoes repeated add() calls. An unchanged
    // size means nothing was registered.
    std::erase_if(regs, [&](const Registration& r) {
        return r.kind == e.kind && r.window == e.window && r.notification == notification;
    });
    return regs.size() == before ? AXError::notificationUnsupported : AXError::success;
}

void X11Notifications::destroy(ObserverId observer) {
    observers_.erase(observer);
}

void X11Notifications::changed(X11Clients::Change change, xcb_window_t w) {
    using C = X11Clients::Change;
    // post() drops changes without a positive pid, so a destroyed window is reported only if the
    // tracker still answers its pid here.
    const int pid = clients_.pid(w);
    switch (change) {
    case C::added:
        return post(w, pid, {AXNotification::windowCreated});
    case C::removed:
        return post(w, pid, {AXNotification::uiElementDestroyed});
    case C::moved:
        return post(w, pid, {AXNotification::moved});
    case C::resized:
        return post(w, pid, {AXNotification::resized});
    case C::retitled:
        return post(w, pid, {AXNotification::titleChanged});
    case C::minimized:
        return post(w, pid, {AXNotification::windowMiniaturized});
    case C::restored:
        return post(w, pid, {AXNotification::windowDeminiaturized});
    case C::activated:
        // When no window is active there is no element to report, so nothing is posted.
        if (w != XCB_NONE)
            post(w, pid, {AXNotification::focusedWindowChanged, AXNotification::mainWindowChanged});
        return;
    }
}

void X11Notifications::post(xcb_window_t w, int pid, std::initializer_list<AXNotification> notifications) {
    if (pid <= 0) return;
    for (AXNotification name : notifications)
        for (auto& [id, o] : observers_) {
            if (o.pid != pid) continue;
            // An application registration hears every window of the process, a window registration
            // only its own. windowCreated is kept to applications, since add() accepts a window
            // only once it is a client.
            const bool heard =
                std::any_of(o.registrations.begin(), o.registrations.end(), [&](const Registration& r) {
                    return r.notification == name &&
                           (r.kind == X11Element::Kind::application ||
                            (r.window == w && name != AXNotification::windowCreated));
                });
            if (!heard) continue;
            // The queued call captures copies and no reference into observers_, so the map may
            // change before it runs. lock() then keeps the handler alive through its own call,
            // even if it destroys its observer.
            std::weak_ptr<platform::Accessibility::NotificationHandler> handler = o.handler;
            platform::Element target = X11Element::make(X11Element::Kind::window, pid, w);
            x_.loop().post([handler, target, name] {
                if (auto h = handler.lock()) (*h)(target, name);
            });
        }
}

} // namespace pierwick::x11
