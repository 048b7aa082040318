#pragma once
// How RandR's monitors, the panels' struts and the window manager's work area become the app's
// screens: the primary monitor first (it holds the origin of the global coordinates), each visible
// frame its monitor minus the struts that lie on it and minus what the work area leaves out on it.
// The work area (_NET_WORKAREA of the current desktop) also covers panels the manager draws itself,
// but it is one rectangle across all monitors: an edge of it that the clients' struts make exactly
// is theirs (their own ranges say which monitors it is on); any other edge counts for a monitor
// only where that monitor lies on the same edge of the root window and the edge falls inside it.

#include "Platform/Screens.h"

#include <xcb/randr.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace pierwick::x11 {

struct X11ScreenLayout {
    // A monitor in root coordinates.
    struct Monitor {
        xcb_atom_t name = 0;
        bool primary = false;
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<xcb_randr_output_t> outputs;
    };
    // _NET_WM_STRUT_PARTIAL: left, right, top, bottom widths from the root's edges, then the start
    // and end of each along its edge (left y, right y, top x, bottom x).
    struct Strut {
        std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
        std::uint32_t leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
        std::uint32_t topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
        // From the property's words: 12 (partial), or 4 (the older _NET_WM_STRUT, whole edges).
        static std::optional<Strut> from(const std::vector<std::uint32_t>& words, int rootWidth,
                                         int rootHeight);
    };
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    // What limits the windows on the root window: the struts, and the work area where the manager
    // gives one.
    struct Reserved {
        std::vector<Strut> struts;
        std::optional<Rect> workArea;
    };

    // The monitors of a GetMonitors reply, primary first, others in the server's order.
    static std::vector<Monitor> monitors(const xcb_randr_get_monitors_reply_t& reply);
    // The current desktop's rectangle of _NET_WORKAREA's words (four per desktop); absent when the
    // property has none for it or it is empty.
    static std::optional<Rect> workArea(const std::vector<std::uint32_t>& words, std::uint32_t desktop);
    // The area of `monitor` left for windows (root coordinates).
    static Rect visibleArea(const Monitor& monitor, const Reserved& reserved, int rootWidth, int rootHeight);
    // The screens in bottom-left global coordinates; a screen's display id is its monitor's name atom.
    static std::vector<platform::Screen> screens(const std::vector<Monitor>& monitors,
                                                 const Reserved& reserved, int rootWidth, int rootHeight);
};

} // namespace pierwick::x11
