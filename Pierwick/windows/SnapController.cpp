/*
 * Each mouse event advances a small state machine: a press records the point and the window under
 * it, drags first prove that this window really moves and then choose a zone, and the release
 * tiles the window there. The window is looked up once, at the press; later steps use that record
 * and never search under the pointer again. Ignored is a dead end that lasts until a release, a
 * stop or a new press. Screens and zones are measured from the bottom left, window frames from the
 * top left, and Coordinates::flipped converts between the two.
 */
#include "SnapController.h"

#include "WindowTraceText.h"

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/access/Coordinates.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/Preferences.h"

#include <algorithm>
#include <cmath>

namespace pierwick {

using platform::BottomLeftPoint;
using platform::BottomLeftRect;
using platform::InputEvent;

namespace {
double distance(BottomLeftPoint a, BottomLeftPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
} // namespace

SnapController::SnapController(Context context)
    : c_(context), trace_(c_.platform.log, Logger::kSubsystem, kTraceCategory) {}

void SnapController::handle(InputEvent::Type type) {
    switch (type) {
    case InputEvent::leftMouseDown:
        return press(c_.platform.events.mouseLocation());
    case InputEvent::leftMouseDragged:
        return drag(c_.platform.events.mouseLocation());
    case InputEvent::leftMouseUp:
        return release();
    default:
        return;
    }
}

// Starting again keeps the installed monitor: a second one would deliver each event twice, and
// only one identifier is kept for removal.
void SnapController::setRunning(bool running) {
    if (!running) return stop();
    if (!monitor)
        monitor = c_.platform.events.addGlobalMonitor(
            kDragMask, life_.guard([this](const InputEvent& event) { handle(event.type); }));
}

void SnapController::stop() {
    // The member is emptied before removeMonitor is called, so a repeated stop finds nothing to
    // remove and merely resets.
    if (monitor) c_.platform.events.removeMonitor(*std::exchange(monitor, std::nullopt));
    reset();
}

void SnapController::press(BottomLeftPoint p) {
    auto screen = Coordinates::screen(p, c_.platform.screens);
    if (!screen) {
        // Without a screen there is no band to test, so the press goes straight to the window
        // lookup.
        state_ = Pending{p, windowAt(p)};
        return;
    }
    const double top = screen->frame.maxY();
    // A press in what panels reserve at the top of the screen is never a window drag.
    const double band = top - screen->visibleFrame.maxY();
    // For a frame ending at 1080 and a visible frame ending at 1050, the band is 30 and presses
    // from y = 1050 up are ignored. The test for a positive band matters: with a band of 0, a
    // press exactly at the top would still match.
    if (band > 0 && p.y >= top - band) {
        trace_(
            [&] { return "press in the top band of " + platform::numberText(band) + ": not a window drag"; });
        state_ = Ignored{};
    } else {
        state_ = Pending{p, windowAt(p)};
    }
}

// The record needs a standard window, a nonzero window number and bounds from the window server.
// If one is lacking, the result is empty and drag turns the press into Ignored. The bounds come
// from windowBounds, as do those drag compares them with, so a difference means a change and not
// two sources that disagree.
std::optional<SnapController::Checking> SnapController::windowAt(BottomLeftPoint p0) {
    auto& ax = c_.platform.accessibility;
    auto window = AXUIElement::window(ax, Coordinates::flipped(p0, c_.platform.screens));
    std::uint32_t number = 0;
    if (window && window->isStandardWindow() &&
        ax.windowNumber(window->element(), number) == platform::AXError::success && number != 0)
        if (auto bounds = windowBounds(number)) {
            // An unreadable attribute counts as not maximised, so a later change of size is then
            // taken for a resize.
            const bool zoomed = window->boolean(platform::AXAttribute::zoomed).value_or(false);
            trace_([&] {
                return "press on " + WindowTraceText::window(ax, window->element()) + " frame " +
                       platform::text(*bounds) + (zoomed ? " (maximised)" : "");
            });
            return Checking{p0, window->element(), number, *bounds, 0, zoomed};
        }
    trace_([&] {
        return (window ? WindowTraceText::window(ax, window->element()) + " under the press at " +
                             platform::text(p0) + " is not a standard window (" + window->subroleText() + ")"
                       : "no window under the press at " + platform::text(p0)) +
               ": not a window drag";
    });
    return std::nullopt;
}

// An event makes at most one step: the one that turns Pending into Checking does not yet compare
// the window, which waits for the next drag event.
void SnapController::drag(BottomLeftPoint p) {
    if (auto* pending = std::get_if<Pending>(&state_)) {
        // Travel of exactly kDragStart is still no drag.
        if (distance(pending->press, p) <= kDragStart) return;
        if (!pending->window) {
            state_ = Ignored{};
            return;
        }
        // Copied out first, because pending points into state_ and the assignment below destroys
        // what it points to.
        Checking checking = *pending->window;
        // The time to follow counts from here, not from the press, so holding the button still for
        // long uses none of it up.
        checking.since = c_.platform.mainLoop.nowMonotonic();
        trace_([&] { return std::string("the drag starts: checking whether the window moves"); });
        state_ = checking;
    } else if (auto* checking = std::get_if<Checking>(&state_)) {
        auto now = windowBounds(checking->number);
        // A size change alone means a resize: 800 by 600 becoming 810 by 600 ends in Ignored. If
        // the window was maximised at the press and no longer is, the same change counts as a
        // move.
        const bool resized =
            now && (now->width != checking->bounds.width || now->height != checking->bounds.height);
        // A window that leaves the maximised state takes its earlier size as it starts to move.
        const bool unzoomed = resized && checking->zoomed &&
                              !AXUIElement(c_.platform.accessibility, checking->window)
                                   .boolean(platform::AXAttribute::zoomed)
                                   .value_or(false);
        // Past this test the bounds are known to exist, which the next branch relies on when it
        // reads them.
        if (!now || (resized && !unzoomed)) {
            trace_([&] {
                return now ? "the window's size changed to " + platform::text(*now) + ": a resize, not a drag"
                           : std::string("the window is gone");
            });
            state_ = Ignored{};
        } else if (unzoomed || now->x != checking->bounds.x || now->y != checking->bounds.y) {
            trace_([&] {
                return "the window moves: frame " + platform::text(*now) +
                       (unzoomed ? " (left the maximised state)" : "");
            });
            // The new state takes its copy of the window before the assignment destroys the
            // Checking, so checking must not be used after this line.
            state_ = Moving{checking->window};
            updateZone(p);
        } else if (distance(checking->press, p) > kGiveUp &&
                   c_.platform.mainLoop.nowMonotonic() - checking->since >= kFollowTime) {
            // Both limits have been reached: a pointer 60 away after 0.1 s keeps waiting, one 60
            // away after 0.3 s ends here.
            trace_(
                [] { return std::string("the window stays while the pointer travels: a drag inside it"); });
            state_ = Ignored{}; // the press drags something inside the window
        }
    } else if (std::holds_alternative<Moving>(state_)) {
        updateZone(p);
    }
}

// Only a drag that reached Moving with a zone chosen moves the window; from the other states a
// release just resets.
void SnapController::release() {
    if (auto* moving = std::get_if<Moving>(&state_); moving && zone_) {
        const auto target = Coordinates::flipped(
            SnapZones::frame(zone_->zone, zone_->screen.visibleFrame, margin()), c_.platform.screens);
        trace_([&] {
            return "release on " + std::string(rawValue(zone_->zone)) + ": " +
                   WindowTraceText::window(c_.platform.accessibility, moving->window) + " on " +
                   WindowTraceText::screen(zone_->screen, c_.platform.screens) + " → target " +
                   platform::text(target);
        });
        // The callback holds its own copies of the window and the target, since the reset below
        // discards the state and the zone before the delay has passed.
        c_.platform.mainLoop.after(
            kMoveDelay, life_.guard([this, window = moving->window, target] { move(window, target); }));
    } else if (std::holds_alternative<Moving>(state_)) {
        trace_([] { return std::string("release outside every zone: the window stays"); });
    }
    reset();
}

void SnapController::reset() {
    state_ = Idle{};
    clearZone();
}

void SnapController::clearZone() {
    zone_.reset();
    c_.overlay.hide();
}

double SnapController::margin() const {
    return c_.preferences.tileMarginsEnabled.get() ? SnapZones::kTileMargin : 0;
}

// For a frame of 1920 by 1080 and d = 5, (2, 1000) is topLeft because y is at least 960, (2, 500)
// is leftHalf and (900, 1078) is maximize. The bottom edge away from the corners gives no zone.
std::optional<SnapZone> SnapController::edgeZone(BottomLeftPoint p, const BottomLeftRect& r, double d,
                                                 bool sides, bool top) {
    const double x = p.x, y = p.y;
    const double L = r.minX(), Rt = r.maxX(), B = r.minY(), T = r.maxY();
    const double c = kCornerReach;
    // The extra 1 makes the far edges reachable with d = 0: on a frame from 0 to 1920, x = 1919
    // already counts as the right edge.
    const bool atLeft = x <= L + d, atRight = x >= Rt - d - 1;
    const bool atTop = y >= T - d - 1, atBottom = y <= B + d;
    if (sides) {
        // Corners come before halves, because a pointer in a corner also satisfies the plain edge
        // tests below.
        if ((atLeft && y >= T - c) || (atTop && x <= L + c)) return SnapZone::topLeft;
        if ((atRight && y >= T - c) || (atTop && x >= Rt - c)) return SnapZone::topRight;
        if ((atLeft && y <= B + c) || (atBottom && x <= L + c)) return SnapZone::bottomLeft;
        if ((atRight && y <= B + c) || (atBottom && x >= Rt - c)) return SnapZone::bottomRight;
        if (atLeft) return SnapZone::leftHalf;
        if (atRight) return SnapZone::rightHalf;
    }
    // With sides on, the corners have already taken the ends of the top edge; with sides off, its
    // whole width maximises.
    if (top && atTop) return SnapZone::maximize;
    return std::nullopt;
}

// Modifiers and settings are read at each step, so pressing or releasing Option during a drag
// switches between grid and edges at the next pointer movement.
void SnapController::updateZone(BottomLeftPoint p) {
    auto& prefs = c_.preferences;
    using platform::EventFlags;
    const EventFlags flags = c_.platform.events.modifierFlags();
    const bool grid = prefs.snapOptionDragEnabled.get() && contains(flags, EventFlags::option) &&
                      !containsAny(flags, EventFlags::control | EventFlags::command);
    auto screen = Coordinates::screen(p, c_.platform.screens);
    if (!screen) return clearZone();
    // Edges are tested on the full frame, which the pointer can reach, while the preview and the
    // target use the visible frame.
    auto z = grid ? SnapZones::gridZone(p, *screen)
                  : edgeZone(p, screen->frame, prefs.snapEdgeThreshold.get(), prefs.snapSidesEnabled.get(),
                             prefs.snapTopEnabled.get());
    if (!z) return clearZone();
    // An unchanged zone must not reach the overlay, or every pointer step would start its glide
    // anew. The screen is compared too: leftHalf on another screen is another place.
    if (zone_ && zone_->zone == *z && zone_->screen == *screen) return;
    zone_ = ChosenZone{*z, *screen};
    c_.overlay.show(SnapZones::frame(*z, screen->visibleFrame, margin()));
}

// An empty result means the window server no longer lists the window.
std::optional<platform::TopLeftRect> SnapController::windowBounds(std::uint32_t number) {
    auto list = c_.platform.windowServer.windowListIncluding(number);
    if (list.empty()) return std::nullopt;
    return list.front().bounds;
}

// The frame is read anew, as the window may have moved since the drag was last checked. Without a
// readable frame the animation has no starting point, so the target is set directly.
void SnapController::move(const platform::Element& window, const platform::TopLeftRect& target) {
    AXUIElement w(c_.platform.accessibility, window);
    auto position = w.position();
    auto size = w.size();
    trace_([&] {
        return "move " + WindowTraceText::window(c_.platform.accessibility, window) + " from " +
               (position && size ? platform::text(platform::TopLeftRect::make(*position, *size))
                                 : "an unread frame") +
               " to " + platform::text(target);
    });
    if (position && size)
        c_.animator.animate(window, platform::TopLeftRect::make(*position, *size), target,
                            WindowAnimator::kSnapDuration);
    else
        w.setFrame(target);
}

} // namespace pierwick
