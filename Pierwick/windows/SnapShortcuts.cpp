/*
 * Registers global hot keys for the arrows and for maximising, and turns each press into a zone
 * for one window. An arrow press gathers all arrows held, so two keys together can name a corner,
 * then finds the window, picks the screen it mostly covers and animates it to the zone's frame.
 * What the press itself recorded, its keys and its active window, is preferred to what can be read
 * now, since both may have changed by the time it is handled. The list of wanted combinations is
 * kept as registered, refused ones included, to detect changed settings.
 */
#include "SnapShortcuts.h"

#include "WindowTraceText.h"

#include "Pierwick/access/Coordinates.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/Preferences.h"

#include <algorithm>

namespace pierwick {

using platform::BottomLeftRect;
using platform::HotKeyEvent;

namespace {
constexpr SnapShortcuts::Arrow kArrows[] = {SnapShortcuts::Arrow::left, SnapShortcuts::Arrow::right,
                                            SnapShortcuts::Arrow::up, SnapShortcuts::Arrow::down};

// The names are indexed by the enum's value, so they must stay in the order Arrow declares.
std::string arrowNames(const std::set<SnapShortcuts::Arrow>& arrows) {
    static const char* names[] = {"left", "right", "up", "down"};
    std::string out;
    for (auto a : arrows)
        out += (out.empty() ? "" : "+") + std::string(names[static_cast<int>(a)]);
    return out;
}
} // namespace

platform::KeyCode SnapShortcuts::keyCode(Arrow arrow) {
    using platform::KeyCode;
    switch (arrow) {
    case Arrow::left:
        return KeyCode::leftArrow;
    case Arrow::right:
        return KeyCode::rightArrow;
    case Arrow::up:
        return KeyCode::upArrow;
    case Arrow::down:
        return KeyCode::downArrow;
    }
    return KeyCode{};
}

SnapShortcuts::SnapShortcuts(Context context)
    : c_(context), trace_(c_.platform.log, Logger::kSubsystem, kTraceCategory) {}

SnapShortcuts::~SnapShortcuts() {
    unregisterAll();
}

// The hot keys are held by shared pointers, so each is unregistered explicitly; clearing the list
// alone would not end one that is still held elsewhere.
void SnapShortcuts::unregisterAll() {
    for (auto& hotkey : hotkeys_)
        hotkey->unregister();
    hotkeys_.clear();
}

// The maximise combination is always added and always last, so the list is never empty; reload
// depends on both. It holds five entries with arrow modifiers set and one without.
std::vector<Hotkey::Combination> SnapShortcuts::wanted() const {
    std::vector<Hotkey::Combination> out;
    const platform::HotKeyModifiers mask = c_.preferences.snapArrowModifiers.get().carbonFlags();
    // Plain arrow keys are never taken.
    if (mask != platform::HotKeyModifiers::none)
        for (Arrow arrow : kArrows)
            out.push_back({keyCode(arrow), mask});
    out.push_back(maximizeCombination());
    return out;
}

// Old keys are released before new ones are requested, so a combination present in both sets does
// not compete with itself.
void SnapShortcuts::reload() {
    unregisterAll();
    // This records what was asked for, not what succeeded, so reloadIfChanged does not retry a
    // refused key until the settings change.
    registered_ = wanted();
    std::vector<std::string> failures;
    // A key without a modifier would be taken from every application: such a combination (say, from
    // a hand-edited settings file) is refused like one the system refuses.
    auto add = [&](Hotkey::Combination combination, Hotkey::Action action) {
        // Stays null both when the combination has no modifier and when registration fails, so
        // either case lands in the failures.
        std::shared_ptr<Hotkey> hotkey;
        if (!ModifierKeys::fromCarbonFlags(combination.modifiers).isEmpty())
            hotkey = c_.hotkeys.registerHotkey(combination, life_.guard(std::move(action)));
        if (hotkey)
            hotkeys_.push_back(std::move(hotkey));
        else
            failures.push_back(combination.displayString(c_.platform.keyboardLayout));
    };
    // Every combination but the last is an arrow's, in the order of kArrows.
    const std::size_t arrows = registered_.size() - 1;
    for (std::size_t i = 0; i < arrows; ++i)
        add(registered_[i],
            [this, arrow = kArrows[i]](const HotKeyEvent& press) { arrowPressed(arrow, press); });
    add(registered_.back(),
        [this](const HotKeyEvent& press) { snapFocusedWindow(SnapZone::maximize, press); });
    trace_([&] {
        std::string text = "keys registered: " + std::to_string(hotkeys_.size());
        for (const auto& f : failures)
            text += ", refused " + f;
        return text;
    });
    // Comes after the trace, which still reads the list that is moved away here.
    failed.set(std::move(failures));
}

void SnapShortcuts::reloadIfChanged() {
    if (wanted() != registered_) reload();
}

void SnapShortcuts::stop() {
    isRunning.set(false);
    unregisterAll();
    registered_.clear();
    failed.set({});
}

// A missing entry and one that cannot be parsed both give the default.
Hotkey::Combination SnapShortcuts::maximizeCombination() const {
    const auto& map = c_.preferences.snapShortcuts.get();
    auto entry = map.find(kMaximizeAction);
    if (entry == map.end()) return kDefaultMaximize;
    return Hotkey::Combination::fromRaw(entry->second).value_or(kDefaultMaximize);
}

// The default is stored as the absence of an entry. While stopped, only the preference changes,
// and the next reload picks it up.
void SnapShortcuts::setMaximizeShortcut(Hotkey::Combination combination) {
    if (combination.rawValue() == kDefaultMaximize.rawValue())
        c_.preferences.snapShortcuts.removeEntry(kMaximizeAction);
    else
        c_.preferences.snapShortcuts.setEntry(kMaximizeAction, combination.rawValue());
    if (isRunning.get()) reload();
}

// Pairs are tested before single arrows, or left with up would end as leftHalf. Opposite arrows
// resolve by order: left with right gives leftHalf, up with down gives topHalf, and left, right
// and up together give topLeft.
std::optional<SnapZone> SnapShortcuts::zone(const std::set<Arrow>& arrows) {
    auto has = [&](Arrow a) { return arrows.count(a) > 0; };
    const bool l = has(Arrow::left), r = has(Arrow::right), u = has(Arrow::up), d = has(Arrow::down);
    if (l && u) return SnapZone::topLeft;
    if (u && r) return SnapZone::topRight;
    if (l && d) return SnapZone::bottomLeft;
    if (r && d) return SnapZone::bottomRight;
    if (l) return SnapZone::leftHalf;
    if (r) return SnapZone::rightHalf;
    if (u) return SnapZone::topHalf;
    if (d) return SnapZone::bottomHalf;
    return std::nullopt;
}

// Holding left and then pressing up snaps twice: first to leftHalf, then to topLeft.
void SnapShortcuts::arrowPressed(Arrow arrow, const HotKeyEvent& press) {
    // The pressed arrow counts even if it was released before the key state is read.
    std::set<Arrow> held{arrow};
    for (Arrow a : kArrows) {
        const platform::KeyCode code = keyCode(a);
        const bool down = press.keysDown
                              ? std::count(press.keysDown->begin(), press.keysDown->end(), code) > 0
                              : c_.platform.events.keyState(code);
        if (down) held.insert(a);
    }
    const auto z = zone(held);
    trace_([&] {
        return "arrows " + arrowNames(held) + (press.keysDown ? " at the press" : " read now") + ": " +
               (z ? std::string(rawValue(*z)) : "no zone");
    });
    if (z) snapFocusedWindow(*z, press);
}

// An empty result has two meanings, told apart by gone: false when there was no window to act on,
// true when the press named a window that can no longer be found.
std::optional<AXUIElement> SnapShortcuts::activeWindow(const HotKeyEvent& press, bool& gone) {
    auto& p = c_.platform;
    auto& ax = p.accessibility;
    gone = false;
    if (!press.activeWindow) {
        // The press does not say: the focused window of the frontmost application now.
        auto front = p.workspace.frontmostApplication();
        if (!front) return std::nullopt;
        AXUIElement app(ax, ax.createApplication(front->pid));
        // Set before the query below, so that an application that does not answer cannot hold it
        // up for longer than this.
        ax.setMessagingTimeout(app.element(), static_cast<float>(kAppMessagingTimeout));
        return app.element(platform::AXAttribute::focusedWindow);
    }
    const std::uint32_t number = *press.activeWindow;
    // Zero means the press recorded that no window was active, so the current focus is not used
    // instead.
    if (number == 0) return std::nullopt;
    // The window by its number, among its owner's windows.
    if (auto entries = p.windowServer.windowListIncluding(number); !entries.empty()) {
        AXUIElement app(ax, ax.createApplication(entries.front().ownerPid));
        ax.setMessagingTimeout(app.element(), static_cast<float>(kAppMessagingTimeout));
        for (auto& w : app.elements(platform::AXAttribute::windows)) {
            std::uint32_t n = 0;
            if (ax.windowNumber(w.element(), n) == platform::AXError::success && n == number) return w;
        }
    }
    // Reached when the window server does not list the number, or when no window of its owner
    // reports it.
    gone = true;
    return std::nullopt;
}

// A window that has gone ends in silence, while a missing window or an unreadable frame beeps.
void SnapShortcuts::snapFocusedWindow(SnapZone zone, const HotKeyEvent& press) {
    auto& p = c_.platform;
    bool gone = false;
    std::optional<AXUIElement> window;
    std::optional<platform::TopLeftRect> read;
    // Without accessibility permission no window is looked up, so the press ends in the beep
    // below.
    if (p.accessibilityTrust.isProcessTrusted()) window = activeWindow(press, gone);
    if (gone) {
        // The window the key was meant for has closed since: no other window takes its place.
        trace_([&] {
            return "snap " + std::string(rawValue(zone)) + ": the window active at the press is gone";
        });
        return;
    }
    if (window) read = window->frame();
    if (!read) {
        trace_([&] { return "snap " + std::string(rawValue(zone)) + ": no front window with a frame"; });
        p.sound.beep();
        return;
    }
    const auto frame = *read;
    const BottomLeftRect flipped = Coordinates::flipped(frame, p.screens);

    // The screen that holds the larger part of the window; ties keep the earlier screen.
    auto area = [&](const BottomLeftRect& r) {
        // A window from x = 1700 to 2300 overlaps a screen ending at 1920 by 220 and the next one
        // by 380, so at equal heights the second wins.
        const double w = std::min(r.maxX(), flipped.maxX()) - std::max(r.minX(), flipped.minX());
        const double h = std::min(r.maxY(), flipped.maxY()) - std::max(r.minY(), flipped.minY());
        // Both sides must be positive: a window apart from the screen in both directions has two
        // negative values, whose product would pass for a real area.
        return w > 0 && h > 0 ? w * h : 0.0;
    };
    auto screens = p.screens.screens();
    std::optional<platform::Screen> chosen;
    if (screens.empty()) {
        chosen = p.screens.mainScreen();
    } else {
        // A window outside every screen has area 0 on each, so the first screen stays chosen.
        chosen = screens.front();
        for (std::size_t i = 1; i < screens.size(); ++i)
            if (area(screens[i].frame) > area(chosen->frame)) chosen = screens[i];
    }
    if (!chosen) return;

    const double margin = c_.preferences.tileMarginsEnabled.get() ? SnapZones::kTileMargin : 0;
    // The zone is worked out in bottom-left coordinates and flipped back, because the animator
    // takes the top-left frames that accessibility uses.
    const auto target = Coordinates::flipped(SnapZones::frame(zone, chosen->visibleFrame, margin), p.screens);
    trace_([&] {
        return "snap " + std::string(rawValue(zone)) + ": " +
               WindowTraceText::window(p.accessibility, window->element()) +
               (press.activeWindow ? " (active at the press)" : " (focused now)") + " frame " +
               platform::text(frame) + " on " + WindowTraceText::screen(*chosen, p.screens) + " → target " +
               platform::text(target);
    });
    c_.animator.animate(window->element(), frame, target, WindowAnimator::kSnapDuration);
}

} // namespace pierwick
