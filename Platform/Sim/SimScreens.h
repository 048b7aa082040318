#pragma once
// The simulated desktop's screens: one 1440 × 900 screen at backing scale 2 unless a test changes the list.

#include "Platform/Screens.h"

#include <optional>
#include <vector>

namespace pierwick::sim {

class SimScreens final : public platform::Screens {
public:
    SimScreens();

    std::vector<platform::Screen> screens() override { return list; }
    std::optional<platform::Screen> mainScreen() override;

    // Test-facing: adds a screen with the given frame; the visible frame leaves out a 25-point menu bar
    // on the first screen. Returns its display id.
    std::uint32_t add(platform::BottomLeftRect frame, double backingScaleFactor = 2);

    // In the system's order; the first holds the menu bar.
    std::vector<platform::Screen> list;
    // Index of the main screen in `list`; absent: the first.
    std::optional<std::size_t> mainIndex;
    // The system may report no main screen (for instance while the displays reconfigure).
    bool hasMainScreen = true;

private:
    std::uint32_t nextDisplayID_ = 1;
};

} // namespace pierwick::sim
