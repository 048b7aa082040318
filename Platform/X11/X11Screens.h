#pragma once
// Screens on X11: RandR's monitors with visible frames that leave out the panels' struts and what
// the window manager's work area leaves out (X11ScreenLayout), refresh
// rates from the monitors' modes (60 Hz when a mode has no timings), and display links as timers on
// the main loop at that rate, ticking on the multiples of the period as refreshes would. Also the conversion
// between root-window coordinates and the global top-left coordinates, whose origin is the first screen's
// top-left corner.
//
// Each part of the layout is kept until its own notice: the monitors and their rates until RandR
// reports a change, each client's strut until that window's strut property changes (a new client's
// read once, in one batch with the others new), the work area until it or the current desktop
// changes (it is per desktop). A change of the client list reads nothing more here.

#include "X11Connection.h"
#include "X11ScreenLayout.h"

#include "Platform/Geometry.h"
#include "Platform/Screens.h"

#include <map>
#include <set>

namespace pierwick::x11 {

class X11Screens final : public platform::Screens {
  public:
    static constexpr double kFallbackRefreshRate = 60;

    explicit X11Screens(X11Connection& x);
    ~X11Screens() override;

    std::vector<platform::Screen> screens() override;
    std::optional<platform::Screen> mainScreen() override;
    std::optional<DisplayLinkId> createDisplayLink(std::uint32_t displayID,
                                                   std::function<void()> callback) override;
    void invalidateDisplayLink(DisplayLinkId link) override;

    // Refresh rate of a screen in hertz.
    double refreshRate(std::uint32_t displayID);

    platform::TopLeftPoint global(double rootX, double rootY);
    platform::TopLeftRect global(const X11ScreenLayout::Rect& root);
    X11ScreenLayout::Rect root(const platform::TopLeftRect& global);
    // The height of the first screen (the flip between the two global spaces).
    double firstScreenHeight();

    // The window manager's clients that came and went (the client list's changes, as X11Clients
    // reads them): a new one's strut is read once, then followed through its property notices.
    void clientsChanged(const std::vector<xcb_window_t>& added, const std::vector<xcb_window_t>& gone);

    // The monitor that holds the centre of `root` (else the first), with the area left for windows
    // on it and the manager's work area, in root coordinates: what a placement there is bounded by.
    struct Area {
        X11ScreenLayout::Monitor monitor;
        X11ScreenLayout::Rect visible;
        std::optional<X11ScreenLayout::Rect> workArea;
    };
    std::optional<Area> areaAt(const X11ScreenLayout::Rect& root);

  private:
    struct Layout {
        std::vector<X11ScreenLayout::Monitor> monitors;
        std::vector<platform::Screen> screens;
        std::map<std::uint32_t, double> refreshRates;
        X11ScreenLayout::Reserved reserved;
    };
    const Layout& layout();
    std::vector<X11ScreenLayout::Monitor> readMonitors();
    std::map<std::uint32_t, double> readRefreshRates(const std::vector<X11ScreenLayout::Monitor>& monitors);
    void readStruts(const std::vector<xcb_window_t>& windows);
    void handle(const xcb_generic_event_t& event);

    X11Connection& x_;
    X11Connection::HandlerId handler_;
    std::uint8_t randrEvent_ = 0;
    std::optional<Layout> layout_; // made again from the parts below when one changes
    struct Monitors {
        std::vector<X11ScreenLayout::Monitor> list;
        std::map<std::uint32_t, double> refreshRates;
    };
    std::optional<Monitors> monitors_;
    std::set<xcb_window_t> clients_;
    std::map<xcb_window_t, X11ScreenLayout::Strut> struts_; // of the clients that have one
    std::vector<xcb_window_t> staleStruts_;
    std::optional<std::optional<X11ScreenLayout::Rect>> workAreaRead_; // absent: to be read
    std::map<DisplayLinkId, platform::TimerId> links_;
    DisplayLinkId nextLink_ = 1;
};

} // namespace pierwick::x11
