/*
 * Keeps windows in a front-to-back linked list, with an index from window number to list position.
 * Both must change together, so windows enter and leave through addWindow and removeWindow, which
 * also tell the accessibility side. Lookups and listings pass over a window whose application the
 * desktop does not find, even though it is still stored. The public window lists and Space queries
 * are built from those filtered lookups.
 */
#include "SimWindowServer.h"

#include "SimDesktop.h"

#include <algorithm>

namespace pierwick::sim {

using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

std::uint32_t SimWindowServer::addWindow(SimWindow window) {
    if (window.number == 0) window.number = nextNumber_++;
    // With no current Space either, the window stays on none and so counts as off screen.
    if (window.spaces.empty() && !currentSpaces.empty()) window.spaces = {currentSpaces.front()};
    windows_.push_front(std::move(window));
    byNumber_[windows_.front().number] = windows_.begin();
    desktop_.accessibility.windowAdded(windows_.front());
    return windows_.front().number;
}

void SimWindowServer::removeWindow(std::uint32_t number) {
    auto found = byNumber_.find(number);
    if (found == byNumber_.end()) return;
    // Moved out first, so that accessibility can still be given the window after both the list and
    // the index have dropped it.
    SimWindow gone = std::move(*found->second);
    windows_.erase(found->second);
    byNumber_.erase(found);
    desktop_.accessibility.windowRemoved(gone);
}

SimWindow* SimWindowServer::window(std::uint32_t number) {
    auto found = byNumber_.find(number);
    if (found == byNumber_.end() || !desktop_.app(found->second->pid)) return nullptr;
    return &*found->second;
}

std::vector<SimWindow*> SimWindowServer::windows(int pid) {
    std::vector<SimWindow*> out;
    for (auto& w : windows_)
        if ((pid == 0 || w.pid == pid) && desktop_.app(w.pid)) out.push_back(&w);
    return out;
}

void SimWindowServer::raise(std::uint32_t number) {
    // Splicing relinks the node without copying the window, so the index's iterators and pointers
    // handed out earlier stay valid.
    if (auto found = byNumber_.find(number); found != byNumber_.end())
        windows_.splice(windows_.begin(), windows_, found->second);
}

bool SimWindowServer::isOnCurrentSpace(const SimWindow& window) const {
    for (auto s : window.spaces)
        if (std::find(currentSpaces.begin(), currentSpaces.end(), s) != currentSpaces.end()) return true;
    return false;
}

bool SimWindowServer::isOnScreen(const SimWindow& window) {
    SimApp* app = desktop_.app(window.pid);
    return app && !app->hidden && !window.minimized && isOnCurrentSpace(window);
}

std::vector<platform::WindowServerWindow> SimWindowServer::windowList(bool onScreenOnly) {
    std::vector<platform::WindowServerWindow> out;
    for (SimWindow* w : windows())
        if (!onScreenOnly || isOnScreen(*w)) out.push_back(entry(*w));
    return out;
}

std::vector<platform::WindowServerWindow> SimWindowServer::windowListIncluding(std::uint32_t number) {
    if (SimWindow* w = window(number)) return {entry(*w)};
    return {};
}

platform::WindowServerWindow SimWindowServer::entry(const SimWindow& w) {
    platform::WindowServerWindow r;
    r.number = w.number;
    r.ownerPid = w.pid;
    // Dereferenced without a check: callers must pass a window obtained from window() or
    // windows(), which have already found its application.
    r.ownerName = desktop_.app(w.pid)->name;
    r.title = w.title;
    r.bounds = w.frame;
    r.layer = w.layer;
    r.isOnScreen = isOnScreen(w);
    return r;
}

std::optional<Value> SimWindowServer::copySpacesForWindows(int mask,
                                                           const std::vector<std::uint32_t>& numbers) {
    if (spaceQueriesFail) return std::nullopt;
    ValueArray ids;
    // Merges the Spaces of all the windows in order of first appearance: windows on {1, 2} and {2,
    // 3} give 1, 2, 3. Unknown numbers add nothing, and the mask has no effect.
    for (auto n : numbers)
        if (SimWindow* w = window(n))
            for (auto s : w->spaces)
                if (std::find(ids.begin(), ids.end(), Value(static_cast<std::int64_t>(s))) == ids.end())
                    ids.emplace_back(static_cast<std::int64_t>(s));
    return Value(std::move(ids));
}

std::optional<Value> SimWindowServer::copyManagedDisplaySpaces() {
    if (spaceQueriesFail) return std::nullopt;
    ValueArray displays;
    for (auto s : currentSpaces) {
        ValueDict current{{"id64", Value(static_cast<std::int64_t>(s))}, {"type", Value(0)}};
        displays.emplace_back(
            ValueDict{{"Current Space", Value(std::move(current))}, {"Display Identifier", Value("Main")}});
    }
    return Value(std::move(displays));
}

} // namespace pierwick::sim
