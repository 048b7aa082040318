/*
 * Turns X pointer traffic into platform input events for two kinds of listener and answers queries
 * about the pointer and keys. Raw XInput2 events feed the monitors, and a synchronous button grab
 * feeds the taps, which may keep a press for themselves. Both streams enter through handle(); a
 * raw press that a tap may want is parked in heldRaw_ until the grabbed press settles who gets it,
 * and swallowing_ then keeps the rest of a taken drag with the taps. updateGrabs() and
 * updateRawSelection() compare what the tables need with what the server has been asked for, so
 * they must follow a change to those tables.
 */
#include "X11Events.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <utility>

namespace pierwick::x11 {

using platform::InputEvent;

namespace {
// Masking a state with these drops Lock and Mod2, the usual Caps Lock and Num Lock bits: a state
// of Mod4 plus Lock still matches a combination of Mod4 alone.
constexpr std::uint16_t kChosenModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr std::uint16_t kButtons =
    XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
constexpr std::uint16_t kGrabEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION;
// The buttons whose motion is a drag (the wheel's presses are not held).
constexpr std::uint16_t kDragButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
constexpr platform::EventMask kDragTypes = InputEvent::maskBit(InputEvent::leftMouseDragged) |
                                           InputEvent::maskBit(InputEvent::rightMouseDragged) |
                                           InputEvent::maskBit(InputEvent::otherMouseDragged);

// Button 3 gives XCB_BUTTON_MASK_1 << 2, which is XCB_BUTTON_MASK_3. The core state has no bit for
// buttons above 5; their 0 leaves rawButtons_ unchanged, whether set or cleared.
std::uint16_t buttonMask(std::uint32_t button) {
    return button >= 1 && button <= 5 ? static_cast<std::uint16_t>(XCB_BUTTON_MASK_1 << (button - 1)) : 0;
}
} // namespace

X11Events::X11Events(X11Connection& x, X11RawInput& raw, X11Keymap& keymap, X11Screens& screens,
                     X11Clients& clients, X11WindowActions& actions)
    : x_(x), rawInput_(raw), keymap_(keymap), screens_(screens), clients_(clients), actions_(actions),
      xinput_(raw.opcode()) {
    if (const auto* data = xcb_get_extension_data(x_.c(), &xcb_test_id); data && data->present) xtest_ = true;
    // Subscribed last, when xinput_ is set, because handle() reads it. The handler captures this,
    // so the destructor has to unsubscribe it.
    handler_ = x_.subscribe([this](const xcb_generic_event_t& e) { handle(e); });
}

X11Events::~X11Events() {
    x_.unsubscribe(handler_);
    // With both tables empty, the two updates below find nothing wanted, and so give up the grabs
    // and the raw selection.
    taps_.clear();
    monitors_.clear();
    updateGrabs();
    updateRawSelection();
    x_.flush();
}

std::optional<X11Events::Pointer> X11Events::queryPointer() {
    auto r = x_.reply(xcb_query_pointer_reply(x_.c(), xcb_query_pointer(x_.c(), x_.root()), nullptr));
    if (!r) return std::nullopt;
    return Pointer{static_cast<double>(r->root_x), static_cast<double>(r->root_y), r->mask};
}

std::optional<InputEvent> X11Events::buttonEvent(std::uint32_t button, bool down, double rootX, double rootY,
                                                 std::uint16_t state) {
    InputEvent e;
    e.location = screens_.global(rootX, rootY);
    e.modifierFlags = X11Keymap::flags(state);
    // X numbers left, middle and right 1, 2 and 3, while the app's events number right 1 and
    // middle 2.
    switch (button) {
    case 1:
        e.type = down ? InputEvent::leftMouseDown : InputEvent::leftMouseUp;
        break;
    case 3:
        e.type = down ? InputEvent::rightMouseDown : InputEvent::rightMouseUp;
        e.buttonNumber = 1;
        break;
    case 4:
    case 5:
        // A wheel notch is a press (and a release that means nothing).
        if (!down) return std::nullopt;
        e.type = InputEvent::scrollWheel;
        // Button 4 is a notch up: one line and ten points. Button 5 gives the same amounts
        // negated.
        e.scrollDeltaY = button == 4 ? 1 : -1;
        e.scrollPointDeltaY = e.scrollDeltaY * 10;
        break;
    case 6:
    case 7:
        return std::nullopt; // sideways scrolling
    default:
        e.type = down ? InputEvent::otherMouseDown : InputEvent::otherMouseUp;
        e.buttonNumber =
            button == 2 ? 2 : static_cast<std::int64_t>(button) - 5; // 8, 9, … are buttons 3, 4, …
        break;
    }
    return e;
}

InputEvent X11Events::motionEvent(double rootX, double rootY, std::uint16_t state) {
    InputEvent e;
    e.location = screens_.global(rootX, rootY);
    e.modifierFlags = X11Keymap::flags(state);
    // With several buttons held, left wins over right and right over middle: buttons 1 and 3
    // together make a left drag.
    e.type = state & XCB_BUTTON_MASK_1   ? InputEvent::leftMouseDragged
             : state & XCB_BUTTON_MASK_3 ? InputEvent::rightMouseDragged
             : state & XCB_BUTTON_MASK_2 ? InputEvent::otherMouseDragged
                                         : InputEvent::mouseMoved;
    if (e.type == InputEvent::rightMouseDragged) e.buttonNumber = 1;
    if (e.type == InputEvent::otherMouseDragged) e.buttonNumber = 2;
    return e;
}

void X11Events::handle(const xcb_generic_event_t& e) {
    // The top bit only marks events that came through SendEvent; without it the rest is the plain
    // event code.
    const std::uint8_t type = e.response_type & 0x7f;
    if (type == XCB_GE_GENERIC && xinput_) {
        const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(e);
        if (ge.extension != xinput_) return;
        // Raw motion has the same layout as the raw button events, so one cast serves all three.
        // raw() uses the detail for presses and releases only.
        if (ge.event_type == XCB_INPUT_RAW_BUTTON_PRESS || ge.event_type == XCB_INPUT_RAW_BUTTON_RELEASE ||
            ge.event_type == XCB_INPUT_RAW_MOTION)
            raw(ge.event_type, reinterpret_cast<const xcb_input_raw_button_press_event_t&>(e).detail);
        return;
    }
    // Button events reach this connection only through the tap's grab.
    if (type == XCB_BUTTON_PRESS) return grabbedPress(reinterpret_cast<const xcb_button_press_event_t&>(e));
    if (type == XCB_BUTTON_RELEASE) {
        const auto& r = reinterpret_cast<const xcb_button_release_event_t&>(e);
        if (!swallowing_) return;
        // A wheel release yields no event here, but it must still run through the lines below, or
        // a taken notch would leave swallowing_ set.
        if (auto event = buttonEvent(r.detail, false, r.root_x, r.root_y, r.state)) toTaps(*event);
        // The grab ends with the last button. Its raw release went to no one.
        rawButtons_ &= ~buttonMask(r.detail);
        updateRawSelection();
        // The state in a release is the one before it, so the released button is taken out first.
        // Releasing button 1 while button 3 is held leaves a bit, and the drag stays with the
        // taps; released alone, it leaves 0.
        if (!(r.state & kButtons & ~buttonMask(r.detail))) swallowing_ = false;
        return;
    }
    if (type == XCB_MOTION_NOTIFY && swallowing_) {
        const auto& m = reinterpret_cast<const xcb_motion_notify_event_t&>(e);
        toTaps(motionEvent(m.root_x, m.root_y, m.state));
    }
}

void X11Events::raw(std::uint16_t type, std::uint32_t button) {
    if (heldRaw_) {
        // The grab did not follow this press: it was never the tap's.
        toMonitors(*std::exchange(heldRaw_, std::nullopt));
    }
    // The buttons as of this event: the server's state now may be later than the event.
    const std::uint16_t before = rawButtons_;
    // The record is updated before the early returns, since later drags and the motion selection
    // depend on it even when this event is delivered to no one.
    if (type == XCB_INPUT_RAW_BUTTON_PRESS) rawButtons_ |= buttonMask(button);
    if (type == XCB_INPUT_RAW_BUTTON_RELEASE) rawButtons_ &= ~buttonMask(button);
    // The exclusive-or leaves just the buttons this event changed, so a wheel notch does not cause
    // a new selection.
    if ((before ^ rawButtons_) & kDragButtons) updateRawSelection();
    if (swallowing_ || monitors_.empty()) return;
    // A run of queued motions costs one position: that of the last of them.
    if (type == XCB_INPUT_RAW_MOTION && motionQueuedAhead()) return;
    auto p = queryPointer();
    if (!p) return;
    // Modifiers come from the query, buttons from the raw record. If button 1 went up after this
    // motion but before the query, the server no longer shows it, yet the motion is still reported
    // as a drag.
    const std::uint16_t state = (p->state & ~kButtons) | rawButtons_;
    // The monitors asking where the pointer is while they handle this event are told its position.
    delivering_ = p;
    if (type == XCB_INPUT_RAW_MOTION) {
        toMonitors(motionEvent(p->rootX, p->rootY, state));
    } else if (auto event =
                   buttonEvent(button, type == XCB_INPUT_RAW_BUTTON_PRESS, p->rootX, p->rootY, state)) {
        // A press that the grab may also report is parked. grabbedPress() drops it if a tap takes
        // it and delivers it if not; should another raw event come first, raw() delivers it.
        if (type == XCB_INPUT_RAW_BUTTON_PRESS && tapWants(p->state))
            heldRaw_ = event;
        else
            toMonitors(*event);
    }
    // From here mouseLocation() asks the server again. A parked press is delivered later, without
    // this position.
    delivering_.reset();
}

bool X11Events::motionQueuedAhead() const {
    // Button events match as well as motions, so that they end the run: with a motion, a press and
    // another motion queued, the first motion is still reported before the press.
    const auto* next = x_.queuedAhead([this](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) != XCB_GE_GENERIC) return false;
        const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(e);
        return ge.extension == xinput_ &&
               (ge.event_type == XCB_INPUT_RAW_BUTTON_PRESS ||
                ge.event_type == XCB_INPUT_RAW_BUTTON_RELEASE || ge.event_type == XCB_INPUT_RAW_MOTION);
    });
    return next && reinterpret_cast<const xcb_ge_generic_event_t*>(next)->event_type == XCB_INPUT_RAW_MOTION;
}

// Without a grab no grabbed press can follow, so nothing is held back. The masked state must equal
// a combination, not merely contain it: Shift with Mod4 does not match Mod4 alone.
bool X11Events::tapWants(std::uint16_t state) const {
    return !grabbed_.empty() && combinations_.count(state & kChosenModifiers) > 0;
}

void X11Events::grabbedPress(const xcb_button_press_event_t& press) {
    auto event = buttonEvent(press.detail, true, press.root_x, press.root_y, press.state);
    // Only the press that starts a grab can be refused. Buttons without an event, such as 6 and 7,
    // count as not taken and are replayed.
    const bool taken = !swallowing_ && event && toTaps(*event);
    if (swallowing_ && event) toTaps(*event); // another button during a taken drag
    // Answered at once: the pointer is frozen until then.
    xcb_allow_events(x_.c(), taken || swallowing_ ? XCB_ALLOW_ASYNC_POINTER : XCB_ALLOW_REPLAY_POINTER,
                     press.time);
    // Without the flush the answer could wait in the output buffer while the pointer stays frozen.
    x_.flush();
    // The parked raw press is settled after the answer has gone out, so the monitors' handlers do
    // not prolong the freeze.
    if (taken) {
        swallowing_ = true;
        heldRaw_.reset();
    } else if (heldRaw_) {
        toMonitors(*std::exchange(heldRaw_, std::nullopt));
    }
}

// Asks the taps from the head of the list and stops at the first whose callback returns true;
// those behind it do not see the event.
bool X11Events::toTaps(const InputEvent& event) {
    // The copy shares ownership of the callbacks, so a tap may remove itself while running. A tap
    // removed or disabled by an earlier callback is still asked in this round.
    auto taps = taps_; // callbacks may add or remove taps
    for (auto& [id, tap] : taps)
        if (tap.enabled && contains(tap.mask, event.type) && (*tap.callback)(event.type, event)) return true;
    return false;
}

void X11Events::toMonitors(const InputEvent& event) {
    // Handlers are gathered before the first one runs, because a handler may change monitors_.
    // Shared ownership keeps each alive until it has returned.
    std::vector<std::shared_ptr<std::function<void(const InputEvent&)>>> watchers;
    for (auto& [id, m] : monitors_)
        if (contains(m.mask, event.type)) watchers.push_back(m.handler);
    for (auto& w : watchers)
        (*w)(event);
}

std::optional<platform::Events::TapId> X11Events::createSessionTap(platform::EventMask mask,
                                                                   TapCallback callback) {
    auto l = x_.lock();
    if (!callback || x_.isLost()) return std::nullopt;
    // Taps and monitors draw from one counter, so an id belongs to one or the other.
    const TapId id = nextId_++;
    // The newest tap goes to the head and is asked first. It starts disabled, so the grabs need no
    // update until enableTap().
    taps_.insert(taps_.begin(), {id, Tap{mask, false, std::make_shared<TapCallback>(std::move(callback))}});
    return id;
}

void X11Events::enableTap(TapId tap, bool enabled) {
    auto l = x_.lock();
    for (auto& [id, t] : taps_)
        if (id == tap) t.enabled = enabled;
    updateGrabs();
}

void X11Events::removeTap(TapId tap) {
    auto l = x_.lock();
    std::erase_if(taps_, [&](const auto& entry) { return entry.first == tap; });
    updateGrabs();
}

void X11Events::setTapModifierCombinations(const std::vector<platform::EventFlags>& combinations) {
    auto l = x_.lock();
    // The new list replaces the old one, and the set merges flags that map to the same X mask, so
    // each mask is grabbed once.
    combinations_.clear();
    for (platform::EventFlags flags : combinations)
        // A combination without modifiers would take every click of the session: never grabbed.
        if (std::uint16_t m = X11Keymap::fromFlags(flags)) combinations_.insert(m);
    updateGrabs();
}

void X11Events::updateGrabs() {
    std::vector<std::uint16_t> wanted;
    const bool tapping =
        std::any_of(taps_.begin(), taps_.end(), [](const auto& t) { return t.second.enabled; });
    // A passive grab matches the modifier state exactly. Without the lock variants, a click made
    // with Caps Lock on would miss the grab.
    if (tapping)
        for (std::uint16_t m : combinations_)
            for (std::uint16_t v : keymap_.lockVariants(m))
                wanted.push_back(v);
    // The set is ordered, so equal needs usually give equal lists and the grabs stay untouched.
    // After a failed grab, grabbed_ is shorter than wanted, and the next call tries the whole list
    // again.
    if (wanted == grabbed_ || x_.isLost()) return;
    for (std::uint16_t m : grabbed_)
        xcb_ungrab_button(x_.c(), XCB_BUTTON_INDEX_ANY, x_.root(), m);
    grabbed_.clear();
    for (std::uint16_t m : wanted) {
        // The synchronous pointer mode freezes the pointer at each grabbed press until
        // grabbedPress() answers with xcb_allow_events; the keyboard runs on.
        const int error = x_.check(xcb_grab_button_checked(x_.c(), 0, x_.root(), kGrabEvents,
                                                           XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                           XCB_NONE, XCB_BUTTON_INDEX_ANY, m));
        if (error == 0)
            grabbed_.push_back(m);
        else
            x_.log(platform::LogLevel::Notice,
                   "Another program holds the pointer grab of a modifier combination");
    }
    x_.flush();
}

std::optional<platform::Events::MonitorId>
X11Events::addGlobalMonitor(platform::EventMask mask, std::function<void(const InputEvent&)> handler) {
    auto l = x_.lock();
    // Monitors live on raw events alone, so without XInput2 there is nothing to give them.
    if (!handler || !xinput_ || x_.isLost()) return std::nullopt;
    const MonitorId id = nextId_++;
    monitors_[id] = {mask, std::make_shared<std::function<void(const InputEvent&)>>(std::move(handler))};
    updateRawSelection();
    return id;
}

void X11Events::removeMonitor(MonitorId monitor) {
    auto l = x_.lock();
    monitors_.erase(monitor);
    updateRawSelection();
}

void X11Events::updateRawSelection() {
    if (!xinput_ || x_.isLost()) return;
    // Raw motion costs a position query each: selected for moves only when a monitor wants them, and
    // for drags only while a button is down.
    const bool dragging = (rawButtons_ & kDragButtons) != 0;
    std::uint32_t wanted = 0;
    // Any monitor needs the button events, since rawButtons_ is kept from them. A monitor of left
    // drags alone gets no motion at first; the press of button 1 makes raw() call here again,
    // which adds it, and the release removes it. With no monitors the mask stays 0.
    for (auto& [id, m] : monitors_) {
        wanted |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
        if (contains(m.mask, InputEvent::mouseMoved) ||
            (dragging && (m.mask & kDragTypes) != platform::EventMask::none))
            wanted |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    }
    rawInput_.select(X11RawInput::User::pointer, wanted);
}

bool X11Events::postKeyboardEvent(int pid, platform::KeyCode key, bool keyDown, platform::EventFlags flags) {
    auto l = x_.lock();
    const auto keycodes = keymap_.keycodes(X11Keymap::keysym(key));
    if (!xtest_ || keycodes.empty() || x_.isLost()) return false;
    // The keys go to the focused window: the target's front window is made that first.
    xcb_window_t target = XCB_NONE;
    // Takes the frontmost window of the process that is not hidden; with none, nothing is typed.
    for (xcb_window_t w : clients_.frontToBack())
        if (clients_.pid(w) == pid)
            if (auto s = clients_.state(w); s && !s->hidden) {
                target = w;
                break;
            }
    if (target == XCB_NONE) return false;
    if (keyDown && clients_.activeWindow() != target) actions_.activate(target, kActivationTimeout);
    auto modifiers = keymap_.modifierKeys(X11Keymap::fromFlags(flags));
    // The zero after the key code is the delay, so the server acts at once.
    auto fake = [&](std::uint8_t type, xcb_keycode_t k) {
        xcb_test_fake_input(x_.c(), type, k, 0, x_.root(), 0, 0, 0);
    };
    // Modifiers A and B with key K go down as A, B, K and come up as K, B, A. The modifiers stay
    // down between the two calls, so each press needs a release with the same flags.
    if (keyDown) {
        for (xcb_keycode_t m : modifiers)
            fake(XCB_KEY_PRESS, m);
        fake(XCB_KEY_PRESS, keycodes.front());
    } else {
        fake(XCB_KEY_RELEASE, keycodes.front());
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            fake(XCB_KEY_RELEASE, *m);
    }
    x_.flush();
    return true;
}

platform::BottomLeftPoint X11Events::mouseLocation() {
    auto l = x_.lock();
    // A monitor's handler sees the position its own event carries, not where the pointer has moved
    // since.
    auto p = delivering_ ? delivering_ : queryPointer();
    if (!p) return {};
    const auto g = screens_.global(p->rootX, p->rootY);
    // Global y grows downwards, while the result counts up from the bottom of the first screen: at
    // a height of 1080, y 200 becomes 880.
    return {g.x, screens_.firstScreenHeight() - g.y};
}

platform::EventFlags X11Events::modifierFlags() {
    auto l = x_.lock();
    auto p = queryPointer();
    return p ? X11Keymap::flags(p->state) : platform::EventFlags::none;
}

bool X11Events::keyState(platform::KeyCode key) {
    auto l = x_.lock();
    const auto keycodes = keymap_.keycodes(X11Keymap::keysym(key));
    if (keycodes.empty()) return false;
    auto r = x_.reply(xcb_query_keymap_reply(x_.c(), xcb_query_keymap(x_.c()), nullptr));
    if (!r) return false;
    // The reply holds one bit for each key code: code 38 is bit 6 of byte 4. A key found on
    // several codes is down if one of them is.
    return std::any_of(keycodes.begin(), keycodes.end(),
                       [&](xcb_keycode_t k) { return r->keys[k / 8] & (1 << (k % 8)); });
}

bool X11Events::buttonState(std::int64_t button) {
    auto l = x_.lock();
    // The same numbering as in buttonEvent(); other numbers get an empty mask and so read as not
    // pressed.
    const std::uint16_t mask = button == 0   ? XCB_BUTTON_MASK_1
                               : button == 1 ? XCB_BUTTON_MASK_3
                               : button == 2 ? XCB_BUTTON_MASK_2
                                             : 0;
    auto p = queryPointer();
    return mask && p && (p->state & mask);
}

} // namespace pierwick::x11
