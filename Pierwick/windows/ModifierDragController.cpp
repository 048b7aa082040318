/*
 * Moves or resizes the window under the pointer while a mouse button is dragged: the left button
 * moves, the right one resizes. A press with the chosen modifiers opens a session in begin, drags
 * apply it, and a release ends it; handle returns true for events it takes and false for those
 * passed on. Each drag is worked out from the frame and pointer saved at the press, so skipped
 * events or a size the window refused don't add up to drift. Modifiers are checked only at the
 * press, so letting go of them midway doesn't end the drag.
 */
#include "ModifierDragController.h"

#include "WindowTraceText.h"

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/Preferences.h"

#include <algorithm>

namespace pierwick {

using platform::InputEvent;
using platform::TopLeftRect;

ModifierDragController::ModifierDragController(Context context)
    : c_(context), trace_(c_.platform.log, Logger::kSubsystem, kTraceCategory) {}

bool ModifierDragController::handle(InputEvent::Type type, const InputEvent& event) {
    switch (type) {
    case InputEvent::leftMouseDown:
    case InputEvent::rightMouseDown:
        // A new press drops a session that is still open, such as when the second button goes down
        // during a drag, even if begin then declines the press.
        session_.reset();
        return begin(type == InputEvent::rightMouseDown, event);
    case InputEvent::leftMouseUp:
    case InputEvent::rightMouseUp:
        // Either button's release ends any session, and is taken with it.
        if (!session_) return false;
        trace_([&] {
            const auto& s = *session_;
            const double dx = event.location.x - s.startMouse.x, dy = event.location.y - s.startMouse.y;
            return "release: " + WindowTraceText::window(c_.platform.accessibility, s.window) +
                   " last asked for " +
                   platform::text(s.mode == Session::Mode::move
                                      ? TopLeftRect{s.startFrame.x + dx, s.startFrame.y + dy,
                                                    s.startFrame.width, s.startFrame.height}
                                      : resized(s, dx, dy));
        });
        session_.reset();
        return true;
    case InputEvent::leftMouseDragged:
    case InputEvent::rightMouseDragged: {
        if (!session_) return false;
        const bool left = type == InputEvent::leftMouseDragged;
        // True for a left drag in a move or a right drag in a resize; a mixed pair ends the
        // session below.
        const bool matches = left == (session_->mode == Session::Mode::move);
        if (matches && c_.platform.events.buttonState(left ? 0 : 1)) {
            applyDrag(*session_, event.location);
            return true;
        }
        // The other button, or a release that never reached the tap.
        session_.reset();
        return false;
    }
    default:
        return false;
    }
}

bool ModifierDragController::begin(bool resize, const InputEvent& event) {
    const ModifierKeys wanted = c_.preferences.dragModifiers.get();
    // No modifiers chosen means the feature is off; without this test every plain click would
    // match.
    if (wanted == ModifierKeys()) return false;
    // The match is exact, so holding one modifier more than wanted passes the press on.
    if (ModifierKeys::fromEventFlags(event.modifierFlags) != wanted) return false;
    auto& ax = c_.platform.accessibility;
    const auto p = event.location;
    auto window = AXUIElement::window(ax, p);
    if (!window || !window->isStandardWindow()) {
        trace_([&] {
            return "press at " + platform::text(p) +
                   (window ? ": " + WindowTraceText::window(ax, window->element()) +
                                 " is not a standard window (" + window->subroleText() + "), passed on"
                           : std::string(": no window there, passed on"));
        });
        return false;
    }
    auto position = window->position();
    auto size = window->size();
    // Without a starting frame there is nothing to measure the drag from, so the press is passed
    // on.
    if (!position || !size) return false;
    const auto frame = TopLeftRect::make(*position, *size);
    trace_([&] {
        return std::string(resize ? "resize" : "move") + " " +
               WindowTraceText::window(ax, window->element()) + " from frame " + platform::text(frame) +
               ", press at " + platform::text(p);
    });

    int pid = 0;
    // Raising is optional: when the pid can't be read it is skipped, and the drag starts all the
    // same. Making the app frontmost doesn't choose among its windows, so the window is raised as
    // well. The timeout limits the wait for an app that doesn't answer.
    if (c_.preferences.raiseOnModifierDrag.get() &&
        ax.pid(window->element(), pid) == platform::AXError::success) {
        auto app = ax.createApplication(pid);
        ax.setMessagingTimeout(app, kAppMessagingTimeout);
        ax.setAttributeValue(app, platform::AXAttribute::frontmost, platform::Value(true));
        ax.performAction(window->element(), platform::AXAction::raise);
    }
    // The half of the window that was pressed decides which edges a resize drags, and this stays
    // fixed for the session even if the pointer crosses the middle. With x 100 and width 400 the
    // middle is 300: a press at 150 drags the left edge, one at 300 the right.
    session_ = Session{resize ? Session::Mode::resize : Session::Mode::move,
                       window->element(),
                       p,
                       frame,
                       p.x < frame.x + frame.width / 2,
                       p.y < frame.y + frame.height / 2};
    return true;
}

namespace {
// One axis of a resize: the dragged edge follows the pointer, the opposite edge stays put, and the
// length keeps its minimum. Returns the new origin and length.
std::pair<double, double> span(double origin, double length, double delta, bool fromStart, double minimum) {
    // The origin is derived from the limited size, so the far edge holds even at the minimum. From
    // origin 100 and length 400, dragging the start by 50 gives length 350 at origin 150; by 300
    // with a minimum of 200 it gives length 200 at origin 300. The end stays at 500 both times.
    const double size = std::max(minimum, fromStart ? length - delta : length + delta);
    return {fromStart ? origin + length - size : origin, size};
}
} // namespace

TopLeftRect ModifierDragController::resized(const Session& s, double dx, double dy) {
    const auto& f = s.startFrame;
    const auto [x, width] = span(f.x, f.width, dx, s.growsFromLeft, kMinWidth);
    const auto [y, height] = span(f.y, f.height, dy, s.growsFromTop, kMinHeight);
    return {x, y, width, height};
}

void ModifierDragController::applyDrag(const Session& s, platform::TopLeftPoint q) {
    // The offset is the total since the press, not since the last drag event.
    const double dx = q.x - s.startMouse.x, dy = q.y - s.startMouse.y;
    auto& ax = c_.platform.accessibility;
    if (s.mode == Session::Mode::move) {
        ax.setAttributeValue(s.window, platform::AXAttribute::position,
                             platform::AXGeometry::point({s.startFrame.x + dx, s.startFrame.y + dy}));
        return;
    }
    const auto r = resized(s, dx, dy);
    // Dragging the right and bottom edges leaves the origin alone, so writing the size is enough;
    // a moved left or top edge needs position and size together.
    if (r.x != s.startFrame.x || r.y != s.startFrame.y)
        AXUIElement(ax, s.window).setFrame(r);
    else
        ax.setAttributeValue(s.window, platform::AXAttribute::size, platform::AXGeometry::size(r.size()));
}

} // namespace pierwick
