#pragma once
// The window server: its list of windows and the private Space queries.

#include "Geometry.h"
#include "Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::platform {

struct WindowServerWindow {
    std::uint32_t number = 0;
    int ownerPid = 0;
    std::string ownerName;
    std::string title;
    TopLeftRect bounds;
    int layer = 0;
    bool isOnScreen = false;
    double alpha = 1;
};

class WindowServer {
  public:
    virtual ~WindowServer() = default;
    // Every window, front to back; `onScreenOnly` leaves out windows not shown now.
    virtual std::vector<WindowServerWindow> windowList(bool onScreenOnly) = 0;
    // The list of just this window (the option "including window"): empty when it is not there.
    virtual std::vector<WindowServerWindow> windowListIncluding(std::uint32_t number) = 0;
    // The Spaces holding the given windows (mask 7: every kind of Space), as the system answers:
    // normally an array of integer Space ids; absent on failure.
    virtual std::optional<Value> copySpacesForWindows(int mask,
                                                      const std::vector<std::uint32_t>& windows) = 0;
    // One dictionary per display; "Current Space" holds a dictionary whose "id64" is the shown Space.
    virtual std::optional<Value> copyManagedDisplaySpaces() = 0;
    // Whether translucent windows are blended with what lies behind them (a compositing manager runs).
    virtual bool composites() = 0;
};

} // namespace pierwick::platform
