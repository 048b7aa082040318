/*
 * Passes injected events through a fixed sequence: input state, Dock selection, taps, window drag,
 * monitors, then the delivered list. A tap that swallows an event ends the sequence, but the state
 * changed before it stays changed. Taps and monitors hold their callbacks by shared pointer, so a
 * callback can remove its own registration while it runs.
 */
#include "SimEvents.h"

#include <algorithm>

namespace pierwick::sim {

using platform::InputEvent;

std::optional<platform::Events::TapId> SimEvents::createSessionTap(platform::EventMask mask,
                                                                   TapCallback callback) {
    if (!desktop_.permissions.accessibility || !callback) return std::nullopt;
    TapId id = nextId_++;
    // Inserting at the front gives the newest-first order inject() walks. A tap starts disabled
    // and sees nothing until enableTap().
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
SimEvents::addGlobalMonitor(platform::EventMask mask, std::function<void(const InputEvent&)> handler) {
    if (!handler) return std::nullopt;
    MonitorId id = nextId_++;
    monitors_[id] = {mask, std::make_shared<std::function<void(const InputEvent&)>>(std::move(handler))};
    return id;
}

void SimEvents::removeMonitor(MonitorId monitor) {
    monitors_.erase(monitor);
}

platform::BottomLeftPoint SimEvents::mouseLocation() {
    // Flips y with the first screen's height: at 900 high, a pointer 100 below the top gives 800.
    const double h = desktop_.screens.list.empty() ? 0 : desktop_.screens.list.front().frame.height;
    return {desktop_.pointer.x, h - desktop_.pointer.y};
}

bool SimEvents::inject(const InputEvent& event) {
    const bool mouse =
        (event.type >= InputEvent::leftMouseDown && event.type <= InputEvent::rightMouseDragged) ||
        event.type == InputEvent::scrollWheel ||
        (event.type >= InputEvent::otherMouseDown && event.type <= InputEvent::otherMouseDragged);
    if (mouse) desktop_.pointer = event.location;
    if (mouse) flags_ = event.modifierFlags;
    switch (event.type) {
    case InputEvent::leftMouseDown:
        buttonsDown_.insert(0);
        break;
    case InputEvent::leftMouseUp:
        buttonsDown_.erase(0);
        break;
    case InputEvent::rightMouseDown:
        buttonsDown_.insert(1);
        break;
    case InputEvent::rightMouseUp:
        buttonsDown_.erase(1);
        break;
    case InputEvent::otherMouseDown:
        buttonsDown_.insert(event.buttonNumber);
        break;
    case InputEvent::otherMouseUp:
        buttonsDown_.erase(event.buttonNumber);
        break;
    default:
        break;
    }
    if (event.type == InputEvent::mouseMoved) desktop_.dock.pointerMoved(event.location);
    // Callbacks may add or remove taps and monitors: walk copies.
    auto taps = taps_;
    // A true result swallows the event. Because this walks a copy, a tap removed or disabled by an
    // earlier callback is still asked about this event.
    for (auto& [id, tap] : taps)
        if (tap.enabled && contains(tap.mask, event.type) && (*tap.callback)(event.type, event)) return false;
    std::vector<std::shared_ptr<std::function<void(const InputEvent&)>>> watchers;
    for (auto& [id, m] : monitors_)
        if (contains(m.mask, event.type)) watchers.push_back(m.handler);
    // The window moves before the monitors run, so they find it at its new place.
    followWindowDrag(event);
    for (auto& w : watchers)
        (*w)(event);
    delivered.push_back(event);
    return true;
}

void SimEvents::setKeyDown(platform::KeyCode key, bool down) {
    if (down)
        keysDown_.insert(key);
    else
        keysDown_.erase(key);
}

void SimEvents::setButtonDown(std::int64_t button, bool down) {
    if (down)
        buttonsDown_.insert(button);
    else
        buttonsDown_.erase(button);
}

void SimEvents::followWindowDrag(const InputEvent& event) {
    const auto p = event.location;
    if (event.type == InputEvent::leftMouseDown) {
        // Drops a drag left over when a tap swallowed the button's release.
        windowDrag_.reset();
        // The front-most shown window under the pointer, if the press is on its title bar.
        for (SimWindow* w : desktop_.windowServer.windows()) {
            if (!desktop_.windowServer.isOnScreen(*w)) continue;
            const auto& f = w->frame;
            if (p.x < f.x || p.x >= f.x + f.width || p.y < f.y || p.y >= f.y + f.height) continue;
            // With the top edge at y 100, presses from 100 up to but not including 128 start a
            // drag. Lower presses don't, and the search still stops, so a window behind isn't
            // grabbed.
            if (p.y < f.y + kTitleBarHeight) windowDrag_ = {w->number, p};
            break;
        }
    } else if (event.type == InputEvent::leftMouseDragged && windowDrag_) {
        auto& [number, last] = *windowDrag_;
        // Looked up by number on each move, as the window may have gone since the press.
        if (SimWindow* w = desktop_.windowServer.window(number)) {
            // Moves by the pointer's step: from (200, 110) to (230, 105) shifts the frame by 30
            // and -5.
            w->frame.x += p.x - last.x;
            w->frame.y += p.y - last.y;
        }
        last = p;
    } else if (event.type == InputEvent::leftMouseUp) {
        windowDrag_.reset();
    }
}

void SimEvents::disableTap(TapId tap, InputEvent::Type reason) {
    for (auto& [id, t] : taps_) {
        if (id != tap) continue;
        // Disabled before the callback runs, so the callback can turn the tap on again with
        // enableTap().
        t.enabled = false;
        InputEvent notice;
        notice.type = reason;
        auto callback = t.callback;
        lastNoticeSwallowed = (*callback)(reason, notice);
        // The callback may have changed taps_, so the loop must not go on.
        return;
    }
}

} // namespace pierwick::sim
