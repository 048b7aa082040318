/*
 * Decides for each tapped input event whether it belongs to a Dock icon and, if so, runs the
 * configured action. handle() filters by hovered item and position, then treats middle clicks
 * itself and passes scrolls to handleScroll(); both end in perform(). State carried between events
 * is the pending middle release, the scroll sum and the time of the last scroll action. Actions
 * that need the application in front call bringForward() first and, for new windows and App
 * Exposé, finish later on the main loop.
 */
#include "DockActionController.h"

#include "Pierwick/access/AXUIElement.h"

#include <cmath>

namespace pierwick {

using platform::InputEvent;

bool DockActionController::handle(InputEvent::Type type, const InputEvent& event) {
    // Comes before the hover test because the pointer may have left the icon since the press.
    // Without it the release of a swallowed press would reach other applications alone.
    if (type == InputEvent::otherMouseUp && swallowMiddleUp_) {
        swallowMiddleUp_ = false;
        return true;
    }
    const std::optional<DockItem>& hovered = c_.dockObserver.hoveredItem();
    if (!hovered || !hovered->isApplication) return false;
    // A copy, so the item stays the same through the action even if the observer's hovered item
    // changes.
    const DockItem item = *hovered;
    const auto& f = item.frame;
    const auto& at = event.location;
    // Tests the event's own position against the icon, widened by the slack. A frame from 100 to
    // 150 accepts x from 98 up to but not including 152.
    if (at.x < f.minX() - kFrameSlack || at.x >= f.maxX() + kFrameSlack || at.y < f.minY() - kFrameSlack ||
        at.y >= f.maxY() + kFrameSlack)
        return false;
    if (type == InputEvent::scrollWheel) return handleScroll(event, item);
    if (type == InputEvent::otherMouseDown && event.buttonNumber == kMiddleButton) {
        const DockAction action = c_.preferences.middleClickAction.get();
        // Returns before the flag is set, so both press and release pass through untouched.
        if (action == DockAction::none) return false;
        perform(action, item);
        swallowMiddleUp_ = true;
        return true;
    }
    return false;
}

bool DockActionController::handleScroll(const InputEvent& event, const DockItem& item) {
    double delta = event.scrollPointDeltaY;
    // Undoes the inverted scrolling setting, so the sign follows the physical direction of the
    // device.
    if (event.directionInvertedFromDevice) delta = -delta;
    if (delta == 0) return false;
    // The override is asked before the configured action, so it works even when that is `none`. A
    // scroll it takes leaves the sum unchanged.
    if (scrollOverride_ && scrollOverride_(item.bundleIdentifier(c_.workspace).value_or(""), delta))
        return true;
    const DockAction action =
        delta > 0 ? c_.preferences.scrollUpAction.get() : c_.preferences.scrollDownAction.get();
    if (action == DockAction::none) return false;
    // A change of direction starts afresh: a sum of 3 followed by -1 becomes -1, not 2.
    if ((delta > 0) != (scrollAccumulator_ > 0))
        scrollAccumulator_ = delta;
    else
        scrollAccumulator_ += delta;
    const double now = c_.mainLoop.nowMonotonic();
    // Deltas of 1.5 reach 4.5 on the third event and fire. Within the gap the sum keeps growing,
    // so the first event after it can fire at once. The initial time of minus infinity lets the
    // first action through.
    if (std::fabs(scrollAccumulator_) >= kScrollThreshold && now - lastScrollAction_ > kScrollGap) {
        scrollAccumulator_ = 0;
        lastScrollAction_ = now;
        perform(action, item);
    }
    // Scrolls that only add to the sum are swallowed too.
    return true;
}

void DockActionController::bringForward(int pid) {
    platform::Element app = c_.accessibility.createApplication(pid);
    // Set before the attribute writes, so an application that does not respond holds each of them
    // up for a limited time only.
    c_.accessibility.setMessagingTimeout(app, kMessagingTimeout);
    c_.accessibility.setAttributeValue(app, platform::AXAttribute::hidden, platform::Value(false));
    c_.accessibility.setAttributeValue(app, platform::AXAttribute::frontmost, platform::Value(true));
}

// For an application that is not running, only `newWindow` has an effect: it opens the bundle if
// its path is known.
void DockActionController::perform(DockAction action, const DockItem& item) {
    auto running = item.runningApplication(c_.workspace);
    if (!running) {
        if (action != DockAction::newWindow) return;
        if (auto path = item.bundlePath()) c_.workspace.openApplication(*path, true);
        return;
    }
    const int pid = running->pid;
    DockActionPerformer& performer = c_.performer;
    switch (action) {
    case DockAction::none:
        break;
    case DockAction::newWindow:
        bringForward(pid);
        // Waits so that the application can come forward before the keystroke. The callback keeps
        // a reference to the performer, which must still exist when it runs.
        c_.mainLoop.after(kNewWindowDelay, life_.guard([&performer, pid] { performer.newWindow(pid); }));
        break;
    case DockAction::appExpose:
        // appExpose() names no process and acts on the front application, so the chosen one has to
        // be brought forward first.
        bringForward(pid);
        c_.mainLoop.after(kAppExposeDelay, life_.guard([&performer] { performer.appExpose(); }));
        break;
    case DockAction::hide:
        c_.workspace.hide(pid);
        break;
    case DockAction::hideOthers:
        bringForward(pid);
        // Only regular applications are hidden; accessory and background ones are left alone, as
        // is the chosen application.
        for (const auto& app : c_.workspace.runningApplications())
            if (app.activationPolicy == platform::ActivationPolicy::regular && app.pid != pid)
                c_.workspace.hide(app.pid);
        break;
    case DockAction::minimizeAll: {
        platform::Element element = c_.accessibility.createApplication(pid);
        c_.accessibility.setMessagingTimeout(element, kMessagingTimeout);
        for (const AXUIElement& window :
             AXUIElement(c_.accessibility, element).elements(platform::AXAttribute::windows))
            c_.accessibility.setAttributeValue(window.element(), platform::AXAttribute::minimized,
                                               platform::Value(true));
        break;
    }
    case DockAction::quit:
        c_.workspace.terminate(pid);
        break;
    }
}

} // namespace pierwick
