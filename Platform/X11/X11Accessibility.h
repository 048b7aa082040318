#pragma once
// Accessibility for other applications' windows on X11: an application element per pid, a window
// element per client window (AXWindows, AXTitle, AXPosition/AXSize of the frame including
// decorations, and AXFrame for both at once, read from one batch of requests; a frame set whole is
// one request, AXMinimized, AXMain, AXFocused, AXFullScreen, AXZoomed (maximised either way),
// AXFocusedWindow, role and subrole from the window type), close and minimise buttons as child
// elements, AXRaise, the element at a point,
// window numbers (the X window ids) and notifications. A window that has gone answers
// invalidUIElement; every wait for the window manager is bounded by the messaging time-out.

#include "X11Clients.h"
#include "X11Element.h"
#include "X11Notifications.h"
#include "X11WindowActions.h"

#include "Platform/Accessibility.h"

namespace pierwick::x11 {

class X11Accessibility final : public platform::Accessibility {
  public:
    static constexpr float kDefaultTimeout = 6.0f;

    X11Accessibility(X11Connection& x, X11Clients& clients, X11WindowActions& actions)
        : x_(x), clients_(clients), actions_(actions), notifications_(x, clients) {}

    platform::Element createSystemWide() override;
    platform::Element createApplication(int pid) override;
    Copied copyAttributeValue(const platform::Element& element, platform::AXAttribute attribute) override;
    platform::AXError setAttributeValue(const platform::Element& element, platform::AXAttribute attribute,
                                        const platform::AttributeValue& value) override;
    platform::AXError setFrame(const platform::Element& window, const platform::TopLeftRect& frame) override;
    platform::AXError isAttributeSettable(const platform::Element& element, platform::AXAttribute attribute,
                                          bool& settable) override;
    platform::AXError performAction(const platform::Element& element, platform::AXAction action) override;
    platform::AXError setMessagingTimeout(const platform::Element& element, float seconds) override;
    platform::AXError copyElementAtPosition(const platform::Element& element, float x, float y,
                                            platform::Element& found) override;
    platform::AXError pid(const platform::Element& element, int& pid) override;
    platform::AXError windowNumber(const platform::Element& element, std::uint32_t& number) override;
    ObserverId createObserver(int pid, NotificationHandler handler) override;
    platform::AXError addNotification(ObserverId observer, const platform::Element& element,
                                      platform::AXNotification notification) override;
    platform::AXError removeNotification(ObserverId observer, const platform::Element& element,
                                         platform::AXNotification notification) override;
    void destroyObserver(ObserverId observer) override;

    // The time-out of elements that have none of their own (the system-wide setting).
    void setDefaultTimeout(float seconds) { defaultTimeout_ = seconds > 0 ? seconds : kDefaultTimeout; }

  private:
    using Kind = X11Element::Kind;
    // The application's windows front to back: those on the current desktop, and minimised ones.
    std::vector<xcb_window_t> windowsOf(int pid);
    // Its active window, else its front-most shown one; XCB_NONE when it has none.
    xcb_window_t focusedWindowOf(int pid);
    bool processExists(int pid) const;
    double timeout(const X11Element& e) const { return e.timeout > 0 ? e.timeout : defaultTimeout_; }
    platform::Element element(const X11Element& from, Kind kind, xcb_window_t window);
    Copied application(const X11Element& e, platform::AXAttribute attribute);
    Copied window(const X11Element& e, platform::AXAttribute attribute);
    Copied button(const X11Element& e, platform::AXAttribute attribute);
    platform::AXError setOnWindow(const X11Element& e, platform::AXAttribute attribute,
                                  const platform::AttributeValue& value);
    platform::AXError setOnApplication(const X11Element& e, platform::AXAttribute attribute,
                                       const platform::AttributeValue& value);

    X11Connection& x_;
    X11Clients& clients_;
    X11WindowActions& actions_;
    X11Notifications notifications_;
    float defaultTimeout_ = kDefaultTimeout;
};

} // namespace pierwick::x11
