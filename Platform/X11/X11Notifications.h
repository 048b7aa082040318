#pragma once
// Accessibility observers on X11: registrations of notifications on application and window
// elements, fed from the client tracker's changes. A registration on an application element hears
// the notification for any of its windows; handlers run on the main loop with the window's element.

#include "X11Clients.h"
#include "X11Element.h"

#include "Platform/Accessibility.h"

#include <initializer_list>
#include <map>

namespace pierwick::x11 {

class X11Notifications {
  public:
    using ObserverId = platform::Accessibility::ObserverId;

    X11Notifications(X11Connection& x, X11Clients& clients);
    ~X11Notifications();

    ObserverId create(int pid, platform::Accessibility::NotificationHandler handler);
    platform::AXError add(ObserverId observer, const X11Element& element,
                          platform::AXNotification notification);
    platform::AXError remove(ObserverId observer, const X11Element& element,
                             platform::AXNotification notification);
    void destroy(ObserverId observer);

  private:
    struct Registration {
        X11Element::Kind kind;
        xcb_window_t window;
        platform::AXNotification notification;
    };
    struct Observer {
        int pid;
        std::shared_ptr<platform::Accessibility::NotificationHandler> handler;
        std::vector<Registration> registrations;
    };
    void changed(X11Clients::Change change, xcb_window_t window);
    void post(xcb_window_t window, int pid, std::initializer_list<platform::AXNotification> notifications);

    X11Connection& x_;
    X11Clients& clients_;
    std::uint64_t listener_;
    std::map<ObserverId, Observer> observers_;
    ObserverId next_ = 1;
};

} // namespace pierwick::x11
