/*
 * Keeps an editable list of simulated screens and hands out display links that are really
 * repeating timers on the main loop. Each link id maps to its timer, and invalidating the link
 * cancels that timer; a second call with the same id does nothing.
 */
#include "SimScreens.h"

namespace pierwick::sim {

SimScreens::SimScreens() {
    add({0, 0, 1440, 900});
}

std::optional<platform::Screen> SimScreens::mainScreen() {
    if (!hasMainScreen || list.empty()) return std::nullopt;
    std::size_t i = mainIndex.value_or(0);
    if (i >= list.size()) return std::nullopt;
    return list[i];
}

std::optional<platform::Screens::DisplayLinkId>
SimScreens::createDisplayLink(std::uint32_t displayID, std::function<void()> callback) {
    bool known = false;
    for (const auto& s : list)
        known = known || s.displayID == displayID;
    // A zero, negative or NaN rate fails the last test, so the division below is safe from zero; a
    // rate of 120 gives a tick every 1/120 second.
    if (!loop_ || !known || withoutDisplayLink.count(displayID) || !callback || !(refreshRate > 0))
        return std::nullopt;
    displayLinksMade.push_back(displayID);
    DisplayLinkId id = nextLink_++;
    links_[id] = loop_->repeating(1.0 / refreshRate, std::move(callback));
    return id;
}

void SimScreens::invalidateDisplayLink(DisplayLinkId link) {
    auto it = links_.find(link);
    if (it == links_.end()) return;
    loop_->cancel(it->second);
    links_.erase(it);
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
