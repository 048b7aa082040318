#pragma once
// The attached screens, as the system lists them: the first one holds the menu bar.

#include "Geometry.h"

#include <cstdint>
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
};

} // namespace pierwick::platform
