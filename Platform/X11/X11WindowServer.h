#pragma once
// The window list on X11: the window manager's client windows front to back
// (_NET_CLIENT_LIST_STACKING), numbered by their X window ids, with their frames, owners and titles;
// Spaces are EWMH desktops (id = desktop index + 1), a window on all desktops being on each.

#include "X11Clients.h"

#include "Platform/WindowServer.h"

namespace pierwick::x11 {

class X11WindowServer final : public platform::WindowServer {
  public:
    X11WindowServer(X11Connection& x, X11Clients& clients) : x_(x), clients_(clients) {}

    std::vector<platform::WindowServerWindow> windowList(bool onScreenOnly) override;
    std::vector<platform::WindowServerWindow> windowListIncluding(std::uint32_t number) override;
    std::optional<platform::Value> copySpacesForWindows(int mask,
                                                        const std::vector<std::uint32_t>& windows) override;
    std::optional<platform::Value> copyManagedDisplaySpaces() override;
    // A compositing manager owns the screen's _NET_WM_CM_S<n> selection.
    bool composites() override;

  private:
    std::optional<platform::WindowServerWindow> record(xcb_window_t window);
    std::uint32_t desktopCount();

    X11Connection& x_;
    X11Clients& clients_;
};

} // namespace pierwick::x11
