#pragma once
// Screens on X11: RandR's monitors with visible frames that leave out the panels' struts and what
// the window manager's work area leaves out (X11ScreenLayout), refresh
// rates from the monitors' modes (60 Hz when a mode has no timings), and display links as timers on
// the main loop at that rate. Also the conversion between root-window coordinates and the global
// top-left coordinates, whose origin is the first screen's top-left corner.
//
// The layout is kept until RandR reports a change or the window manager's client list, work area
// or current desktop changes (struts come and go with panels; the work area is per desktop).

#include "X11Connection.h"
#include "X11ScreenLayout.h"

#include "Platform/Geometry.h"
#include "Platform/Screens.h"

#include <map>

namespace pierwick::x11 {

class X11Screens final : public platform::Screens {
public:
    static constexpr double kFallbackRefreshRate = 60;

    explicit X11Screens(X11Connection& x);
    ~X11Screens() override;

    std::vector<platform::Screen> screens() override;
    std::optional<platform::Screen> mainScreen() override;
    std::optional<DisplayLinkId> createDisplayLink(std::uint32_t displayID, std::function<void()> callback) override;
    void invalidateDisplayLink(DisplayLinkId link) override;

    // Refresh rate of a screen in hertz.
    double refreshRate(std::uint32_t displayID);

    platform::TopLeftPoint global(double rootX, double rootY);
    platform::TopLeftRect global(const X11ScreenLayout::Rect& root);
    X11ScreenLayout::Rect root(const platform::TopLeftRect& global);
    // The height of the first screen (the flip between the two global spaces).
    double firstScreenHeight();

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
    X11ScreenLayout::Reserved readReserved();
    std::map<std::uint32_t, double> readRefreshRates(const std::vector<X11ScreenLayout::Monitor>& monitors);
    void handle(const xcb_generic_event_t& event);

    X11Connection& x_;
    X11Connection::HandlerId handler_;
    std::uint8_t randrEvent_ = 0;
    std::optional<Layout> layout_;
    std::map<DisplayLinkId, platform::TimerId> links_;
    DisplayLinkId nextLink_ = 1;
};

} // namespace pierwick::x11
