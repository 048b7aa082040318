#pragma once
// The attached screens, as the system lists them: the first one holds the menu bar.

#include "Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pierwick::platform {

struct Screen {
    std::uint32_t displayID = 0;
    BottomLeftRect frame;
    BottomLeftRect visibleFrame; // without the menu bar and the Dock
    double backingScaleFactor = 1;
    bool operator==(const Screen&) const = default;
};

class Screens {
  public:
    virtual ~Screens() = default;
    // Every screen in the system's order; the first holds the menu bar. Empty without screens.
    virtual std::vector<Screen> screens() = 0;
    // The screen with the key window (or the menu bar's), absent without screens.
    virtual std::optional<Screen> mainScreen() = 0;

    using DisplayLinkId = std::uint64_t;
    // A display link of the screen: `callback` runs on the main loop at each refresh of that screen
    // (60 to 120 times a second, 120 preferred) until the link is invalidated. Absent when the
    // screen gives none.
    virtual std::optional<DisplayLinkId> createDisplayLink(std::uint32_t displayID,
                                                           std::function<void()> callback) = 0;
    virtual void invalidateDisplayLink(DisplayLinkId link) = 0;
};

} // namespace pierwick::platform
