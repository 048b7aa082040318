#include "SnapShortcuts.h"

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/access/Coordinates.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"

#include <algorithm>

namespace pierwick {

using platform::BottomLeftRect;

std::uint16_t SnapShortcuts::keyCode(Arrow arrow) {
    switch (arrow) {
    case Arrow::left: return 123;
    case Arrow::right: return 124;
    case Arrow::up: return 126;
    case Arrow::down: return 125;
    }
    return 0;
}

SnapShortcuts::SnapShortcuts(Context context) : c_(context) {}

SnapShortcuts::~SnapShortcuts() { unregisterAll(); }

SnapShortcuts& SnapShortcuts::shared() { return Services::current().get<SnapShortcuts>(); }

void SnapShortcuts::unregisterAll() {
    for (auto& hotkey : hotkeys_) hotkey->unregister();
    hotkeys_.clear();
}

void SnapShortcuts::reload() {
    unregisterAll();
    std::vector<std::string> failures;
    std::weak_ptr<char> alive = life_;
    // A key without a modifier would be taken from every application: such a combination (say, from
    // a hand-edited settings file) is refused like one the system refuses.
    constexpr std::uint32_t modifierKeys = Hotkey::kCommand | Hotkey::kShift | Hotkey::kOption | Hotkey::kControl;
    auto add = [&](Hotkey::Combination combination, std::function<void()> action) {
        std::shared_ptr<Hotkey> hotkey;
        if (combination.modifiers & modifierKeys)
            hotkey = Hotkey::make(combination, [alive, action = std::move(action)] {
                if (!alive.expired()) action();
            });
        if (hotkey)
            hotkeys_.push_back(std::move(hotkey));
        else
            failures.push_back(combination.displayString(c_.platform.keyboardLayout));
    };
    const std::uint32_t mask = ModifierKeys(c_.preferences.snapArrowModifiers.get()).carbonFlags();
    // Plain arrow keys are never taken.
    if (mask != 0)
        for (Arrow arrow : {Arrow::left, Arrow::right, Arrow::up, Arrow::down})
            add({keyCode(arrow), mask}, [this, arrow] { arrowPressed(arrow); });
    add(maximizeCombination(), [this] { snapFocusedWindow(SnapZone::maximize); });
    failed.set(std::move(failures));
}

void SnapShortcuts::stop() {
    isRunning.set(false);
    unregisterAll();
    failed.set({});
}

Hotkey::Combination SnapShortcuts::maximizeCombination() const {
    const auto& map = c_.preferences.snapShortcuts.get();
    auto entry = map.find(kMaximizeAction);
    if (entry == map.end()) return kDefaultMaximize;
    return Hotkey::Combination::fromRaw(entry->second).value_or(kDefaultMaximize);
}

void SnapShortcuts::setMaximizeShortcut(Hotkey::Combination combination) {
    if (combination.rawValue() == kDefaultMaximize.rawValue())
        c_.preferences.snapShortcuts.removeEntry(kMaximizeAction);
    else
        c_.preferences.snapShortcuts.setEntry(kMaximizeAction, combination.rawValue());
    if (isRunning.get()) reload();
}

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

void SnapShortcuts::arrowPressed(Arrow arrow) {
    std::set<Arrow> held{arrow};
    for (Arrow a : {Arrow::left, Arrow::right, Arrow::up, Arrow::down})
        if (c_.platform.events.keyState(keyCode(a))) held.insert(a);
    if (auto z = zone(held)) snapFocusedWindow(*z);
}

void SnapShortcuts::snapFocusedWindow(SnapZone zone) {
    auto& p = c_.platform;
    auto front = p.accessibilityTrust.isProcessTrusted() ? p.workspace.frontmostApplication() : std::nullopt;
    std::optional<AXUIElement> window;
    std::optional<platform::TopLeftPoint> position;
    std::optional<platform::Size> size;
    if (front) {
        AXUIElement app(p.accessibility, p.accessibility.createApplication(front->pid));
        p.accessibility.setMessagingTimeout(app.element(), static_cast<float>(kAppMessagingTimeout));
        window = app.element("AXFocusedWindow");
    }
    if (window) {
        position = window->position();
        size = window->size();
    }
    if (!position || !size) {
        p.sound.beep();
        return;
    }
    const auto frame = platform::TopLeftRect::make(*position, *size);
    const BottomLeftRect flipped = Coordinates::flipped(frame, p.screens);

    // The screen that holds the larger part of the window; ties keep the earlier screen.
    auto area = [&](const BottomLeftRect& r) {
        const double w = std::min(r.maxX(), flipped.maxX()) - std::max(r.minX(), flipped.minX());
        const double h = std::min(r.maxY(), flipped.maxY()) - std::max(r.minY(), flipped.minY());
        return w > 0 && h > 0 ? w * h : 0.0;
    };
    auto screens = p.screens.screens();
    std::optional<platform::Screen> chosen;
    if (screens.empty()) {
        chosen = p.screens.mainScreen();
    } else {
        chosen = screens.front();
        for (std::size_t i = 1; i < screens.size(); ++i)
            if (area(screens[i].frame) > area(chosen->frame)) chosen = screens[i];
    }
    if (!chosen) return;

    const double margin = c_.preferences.tileMarginsEnabled.get() ? SnapZones::kTileMargin : 0;
    const auto target = Coordinates::flipped(SnapZones::frame(zone, chosen->visibleFrame, margin), p.screens);
    c_.animator.animate(window->element(), frame, target, WindowAnimator::kSnapDuration);
}

} // namespace pierwick
