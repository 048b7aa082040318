#include "SimEvents.h"

#include <algorithm>

namespace pierwick::sim {

using platform::InputEvent;

std::optional<platform::Events::TapId> SimEvents::createSessionTap(std::uint64_t mask, TapCallback callback) {
    if (!desktop_.permissions.accessibility || !callback) return std::nullopt;
    TapId id = nextId_++;
    taps_.insert(taps_.begin(), {id, Tap{mask, false, std::make_shared<TapCallback>(std::move(callback))}});
    return id;
}

void SimEvents::enableTap(TapId tap, bool enabled) {
    for (auto& [id, t] : taps_)
        if (id == tap) t.enabled = enabled;
}

void SimEvents::removeTap(TapId tap) {
    std::erase_if(taps_, [&](const auto& entry) { return entry.first == tap; });
}

bool SimEvents::tapEnabled(TapId tap) const {
    for (const auto& [id, t] : taps_)
        if (id == tap) return t.enabled;
    return false;
}

std::optional<platform::Events::MonitorId>
SimEvents::addGlobalMonitor(std::uint64_t mask, std::function<void(const InputEvent&)> handler) {
    if (!handler) return std::nullopt;
    MonitorId id = nextId_++;
    monitors_[id] = {mask, std::make_shared<std::function<void(const InputEvent&)>>(std::move(handler))};
    return id;
}

void SimEvents::removeMonitor(MonitorId monitor) { monitors_.erase(monitor); }

platform::BottomLeftPoint SimEvents::mouseLocation() {
    const double h = desktop_.screens.list.empty() ? 0 : desktop_.screens.list.front().frame.height;
    return {desktop_.pointer.x, h - desktop_.pointer.y};
}

bool SimEvents::inject(const InputEvent& event) {
    const bool mouse = (event.type >= InputEvent::leftMouseDown && event.type <= InputEvent::rightMouseDragged) ||
                       event.type == InputEvent::scrollWheel ||
                       (event.type >= InputEvent::otherMouseDown && event.type <= InputEvent::otherMouseDragged);
    if (mouse) desktop_.pointer = event.location;
    if (event.type == InputEvent::mouseMoved) desktop_.dock.pointerMoved(event.location);
    const std::uint64_t bit = event.type < 64 ? InputEvent::maskBit(event.type) : 0;
    // Callbacks may add or remove taps and monitors: walk copies.
    auto taps = taps_;
    for (auto& [id, tap] : taps)
        if (tap.enabled && (tap.mask & bit) && (*tap.callback)(event.type, event)) return false;
    std::vector<std::shared_ptr<std::function<void(const InputEvent&)>>> watchers;
    for (auto& [id, m] : monitors_)
        if (m.mask & bit) watchers.push_back(m.handler);
    for (auto& w : watchers) (*w)(event);
    delivered.push_back(event);
    return true;
}

void SimEvents::disableTap(TapId tap, std::uint32_t reason) {
    for (auto& [id, t] : taps_) {
        if (id != tap) continue;
        t.enabled = false;
        InputEvent notice;
        notice.type = reason;
        auto callback = t.callback;
        lastNoticeSwallowed = (*callback)(reason, notice);
        return;
    }
}

} // namespace pierwick::sim
