#include "SimScreens.h"

namespace pierwick::sim {

SimScreens::SimScreens() { add({0, 0, 1440, 900}); }

std::optional<platform::Screen> SimScreens::mainScreen() {
    if (!hasMainScreen || list.empty()) return std::nullopt;
    std::size_t i = mainIndex.value_or(0);
    if (i >= list.size()) return std::nullopt;
    return list[i];
}

std::uint32_t SimScreens::add(platform::BottomLeftRect frame, double backingScaleFactor) {
    platform::Screen s;
    s.displayID = nextDisplayID_++;
    s.frame = frame;
    s.visibleFrame = frame;
    if (list.empty()) s.visibleFrame.height -= 25;
    s.backingScaleFactor = backingScaleFactor;
    list.push_back(s);
    return s.displayID;
}

} // namespace pierwick::sim
