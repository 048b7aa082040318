/*
 * Builds an application's window list in two passes. axWindows() asks the application through
 * Accessibility, then merge() matches the capture list to those records by window number. A match
 * completes the record; an unmatched entry must pass several filters before it is appended, so the
 * Accessibility order stays in front.
 */
#include "Pierwick/access/WindowInfo.h"

#include "Pierwick/access/Coordinates.h"
#include "Pierwick/access/Spaces.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace pierwick {

std::vector<WindowInfo>
WindowInfo::axWindows(platform::Ports<platform::Accessibility, platform::Screens> platform, int pid) {
    auto& ax = platform.accessibility;
    platform::Element appElement = ax.createApplication(pid);
    ax.setMessagingTimeout(appElement, static_cast<float>(kMessagingTimeout));
    std::vector<WindowInfo> out;
    for (const AXUIElement& window : AXUIElement(ax, appElement).elements(platform::AXAttribute::windows)) {
        auto subrole = window.subrole();
        if (subrole != platform::AXSubrole::standardWindow && subrole != platform::AXSubrole::dialog)
            continue;
        std::uint32_t number = 0;
        // merge() matches records by this number, so a window without one is of no use and is left
        // out.
        if (ax.windowNumber(window.element(), number) != platform::AXError::success || number == 0) continue;
        auto position = window.position();
        if (!position) continue;
        auto size = window.size();
        if (!size) continue;
        auto frame = platform::TopLeftRect::make(*position, *size);
        if (!Coordinates::isOnSomeScreen(frame, platform.screens)) continue;
        WindowInfo info;
        info.id = number;
        info.pid = pid;
        // A missing title or minimized state does not cost the window its place: it gets an empty
        // title or counts as not minimized.
        info.title = window.string(platform::AXAttribute::title).value_or("");
        info.frame = frame;
        info.isMinimized = window.boolean(platform::AXAttribute::minimized).value_or(false);
        info.element = window;
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<WindowInfo> WindowInfo::merge(platform::Ports<platform::Screens, platform::WindowServer> platform,
                                          std::vector<WindowInfo> records,
                                          const std::shared_ptr<const platform::ShareableContent>& content,
                                          int pid) {
    if (!content) return records;
    std::optional<std::set<std::uint64_t>> current; // asked once, when first needed
    // The first record of each window number, so each capture entry finds its record in one look.
    std::unordered_map<std::uint32_t, std::size_t> byID;
    byID.reserve(records.size() + content->windows.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        byID.try_emplace(records[i].id, i);
    for (const platform::ShareableWindow& w : content->windows) {
        if (w.windowID == 0 || !w.owningApplication || w.owningApplication->processID != pid) continue;
        // A window already known skips the filters below, so even a small or untitled one gets its
        // capture handle and real on-screen state.
        if (auto known = byID.find(w.windowID); known != byID.end()) {
            WindowInfo& record = records[known->second];
            record.captureWindow = w;
            record.isOnScreen = w.isOnScreen;
            continue;
        }
        if (w.windowLayer != 0) continue;
        // Written as a negated "large enough" so that a NaN size is dropped too. 120 × 80 passes,
        // 119 × 400 does not.
        if (!(w.frame.width >= kMinimumWidth && w.frame.height >= kMinimumHeight)) continue;
        if (!w.title || w.title->empty()) continue;
        if (!Coordinates::isOnSomeScreen(w.frame, platform.screens)) continue;
        // An off-screen window is kept only when its Spaces are known and none of them is shown.
        // On Space 5 while 3 is shown it is added; while 5 is shown it is skipped, since something
        // other than its Space hides it.
        if (!w.isOnScreen) {
            auto spaces = Spaces::spaceIDs(platform.windowServer, w.windowID);
            if (spaces.empty()) continue;
            if (!current) current = Spaces::currentSpaceIDs(platform.windowServer);
            bool shown =
                std::any_of(spaces.begin(), spaces.end(), [&](auto s) { return current->count(s) > 0; });
            if (shown) continue;
        }
        WindowInfo info;
        info.id = w.windowID;
        info.pid = pid;
        info.title = *w.title;
        info.frame = w.frame;
        info.isOnScreen = w.isOnScreen;
        info.captureWindow = w;
        // The size before the push is the index of the new record, so a second capture entry with
        // this number updates it instead of adding a duplicate.
        byID.emplace(info.id, records.size());
        records.push_back(std::move(info));
    }
    return records;
}

} // namespace pierwick
