#include "SimWindowServer.h"

#include "SimDesktop.h"

#include <algorithm>

namespace pierwick::sim {

using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

std::uint32_t SimWindowServer::addWindow(SimWindow window) {
    if (window.number == 0) window.number = nextNumber_++;
    if (window.spaces.empty() && !currentSpaces.empty()) window.spaces = {currentSpaces.front()};
    windows_.insert(windows_.begin(), std::move(window));
    desktop_.accessibility.windowAdded(windows_.front());
    return windows_.front().number;
}

void SimWindowServer::removeWindow(std::uint32_t number) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const SimWindow& w) { return w.number == number; });
    if (it == windows_.end()) return;
    SimWindow gone = *it;
    windows_.erase(it);
    desktop_.accessibility.windowRemoved(gone);
}

SimWindow* SimWindowServer::window(std::uint32_t number) {
    for (auto& w : windows_)
        if (w.number == number && desktop_.app(w.pid)) return &w;
    return nullptr;
}

std::vector<SimWindow*> SimWindowServer::windows(int pid) {
    std::vector<SimWindow*> out;
    for (auto& w : windows_)
        if ((pid == 0 || w.pid == pid) && desktop_.app(w.pid)) out.push_back(&w);
    return out;
}

void SimWindowServer::raise(std::uint32_t number) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const SimWindow& w) { return w.number == number; });
    if (it != windows_.end()) std::rotate(windows_.begin(), it, it + 1);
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
    for (SimWindow* w : windows()) {
        bool shown = isOnScreen(*w);
        if (onScreenOnly && !shown) continue;
        platform::WindowServerWindow r;
        r.number = w->number;
        r.ownerPid = w->pid;
        r.ownerName = desktop_.app(w->pid)->name;
        r.title = w->title;
        r.bounds = w->frame;
        r.layer = w->layer;
        r.isOnScreen = shown;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<platform::WindowServerWindow> SimWindowServer::windowListIncluding(std::uint32_t number) {
    auto all = windowList(false);
    std::erase_if(all, [&](const platform::WindowServerWindow& w) { return w.number != number; });
    return all;
}

std::optional<Value> SimWindowServer::copySpacesForWindows(int mask, const std::vector<std::uint32_t>& numbers) {
    if (spaceQueriesFail) return std::nullopt;
    ValueArray ids;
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
        displays.emplace_back(ValueDict{{"Current Space", Value(std::move(current))},
                                        {"Display Identifier", Value("Main")}});
    }
    return Value(std::move(displays));
}

} // namespace pierwick::sim
