#pragma once
// The simulated desktop's screens: one 1440 × 900 screen at backing scale 2 unless a test changes the list.

#include "Platform/MainLoop.h"
#include "Platform/Screens.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pierwick::sim {

class SimScreens final : public platform::Screens {
  public:
    SimScreens();

    std::vector<platform::Screen> screens() override { return list; }
    std::optional<platform::Screen> mainScreen() override;
    // Display links tick on the main loop `refreshRate` times a second.
    std::optional<DisplayLinkId> createDisplayLink(std::uint32_t displayID,
                                                   std::function<void()> callback) override;
    void invalidateDisplayLink(DisplayLinkId link) override;

    // The loop that display links run on; without one no display link is given.
    void useLoop(platform::MainLoop& loop) { loop_ = &loop; }
    double refreshRate = 120;
    // Screens that give no display link.
    std::set<std::uint32_t> withoutDisplayLink;
    // The screen of every display link made, in order; and how many run now.
    std::vector<std::uint32_t> displayLinksMade;
    std::size_t runningDisplayLinks() const { return links_.size(); }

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
    platform::MainLoop* loop_ = nullptr;
    std::map<DisplayLinkId, platform::TimerId> links_;
    DisplayLinkId nextLink_ = 1;
};

} // namespace pierwick::sim
