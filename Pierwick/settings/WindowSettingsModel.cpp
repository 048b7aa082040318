/*
 * Answers what the windows page should show, reading the preferences, the Accessibility state, the
 * system's tiling switches and the shortcuts afresh on each call. Beyond the references in c_, its
 * one piece of state is shown_, which pairs the start and stop of the tiling watch. Setters write
 * to the preferences or to SnapShortcuts and return nothing; callers ask again for the new state.
 */
#include "WindowSettingsModel.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/guide/OnboardingGuide.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/SystemTiling.h"

namespace pierwick {

// The set is a by-value copy, so the caller's own stays as it was and the result must be stored to
// count.
ModifierKeys WindowSettingsModel::toggled(ModifierKeys set, ModifierKeys key, bool on) {
    if (on)
        set.insert(key);
    else
        set.remove(key);
    return set;
}

WindowSettingsModel::WindowSettingsModel(Context context) : c_(context) {}

// Stops the watch for a page destroyed while still shown; once pageDisappeared has run, this does
// nothing.
WindowSettingsModel::~WindowSettingsModel() {
    pageDisappeared();
}

bool WindowSettingsModel::formEnabled() const {
    return c_.accessibility.isTrusted();
}

bool WindowSettingsModel::snappingRowsEnabled() const {
    return c_.preferences.snappingEnabled.get();
}

// A conflict takes three things at once: the system's switch, the matching switch here and
// snapping as a whole. With snapping off there is no note, even if both side switches are on.
bool WindowSettingsModel::sidesConflict() const {
    return c_.tiling.sides.get() && c_.preferences.snapSidesEnabled.get() && snappingRowsEnabled();
}

bool WindowSettingsModel::topConflict() const {
    return c_.tiling.top.get() && c_.preferences.snapTopEnabled.get() && snappingRowsEnabled();
}

bool WindowSettingsModel::optionDragConflict() const {
    return c_.tiling.optionDrag.get() && c_.preferences.snapOptionDragEnabled.get() && snappingRowsEnabled();
}

bool WindowSettingsModel::showsTilingSettingsButton() const {
    // Read every switch, so a change of any of them brings the footer up to date.
    const bool sides = c_.tiling.sides.get(), top = c_.tiling.top.get(),
               optionDrag = c_.tiling.optionDrag.get();
    // The page's own gesture switches don't count here: with the system's sides on and
    // snapSidesEnabled off there is no note, yet the button can show.
    return snappingRowsEnabled() && (sides || top || optionDrag) && c_.tiling.canOpenSettings();
}

void WindowSettingsModel::openTilingSettings() {
    c_.tiling.openSettings();
}

bool WindowSettingsModel::shortcutRowsEnabled() const {
    return c_.preferences.snapShortcutsEnabled.get();
}

ModifierKeys WindowSettingsModel::arrowModifiers() const {
    return c_.preferences.snapArrowModifiers.get();
}

void WindowSettingsModel::setArrowModifiers(ModifierKeys keys) {
    c_.preferences.snapArrowModifiers.set(keys);
    if (c_.shortcuts.isRunning.get()) c_.shortcuts.reload();
}

WindowSettingsModel::Caption WindowSettingsModel::arrowCaption() const {
    const ModifierKeys keys = arrowModifiers();
    if (keys.isEmpty()) return {"Choose at least one key to use the arrows.", true};
    auto with = [&keys](const char* arrow) { return keys.symbolsWith(arrow); };
    // The last ↑ stands without modifiers because they are already held down from the first arrow.
    return {with("←") + " or " + with("→") + " for the left or right half, " + with("↑") + " or " +
                with("↓") + " for the top or bottom half. Hold two arrows for a corner: " + with("←") +
                " then ↑ for the top-left quarter.",
            false};
}

Hotkey::Combination WindowSettingsModel::maximizeCombination() const {
    return c_.shortcuts.maximizeCombination();
}

void WindowSettingsModel::setMaximizeShortcut(Hotkey::Combination combination) {
    c_.shortcuts.setMaximizeShortcut(combination);
}

void WindowSettingsModel::resetMaximizeShortcut() {
    c_.shortcuts.setMaximizeShortcut(SnapShortcuts::kDefaultMaximize);
}

// Compares values, so recording the default combination by hand also disables the button.
bool WindowSettingsModel::resetEnabled() const {
    return maximizeCombination() != SnapShortcuts::kDefaultMaximize;
}

std::string WindowSettingsModel::resetToolTip() const {
    return "Back to " + SnapShortcuts::kDefaultMaximize.displayString(c_.keyboardLayout);
}

std::optional<std::string> WindowSettingsModel::failureWarning() const {
    if (!shortcutRowsEnabled()) return std::nullopt;
    const auto& failed = c_.shortcuts.failed.get();
    if (failed.empty()) return std::nullopt;
    std::string list;
    // The separator goes before each entry but the first: A and B give "A, B".
    for (const auto& entry : failed)
        list += (list.empty() ? "" : ", ") + entry;
    return "Another app is using " + list + ". Change the keys here, or turn them off in the other app.";
}

bool WindowSettingsModel::dragRowsEnabled() const {
    return c_.preferences.modifierDragEnabled.get();
}

ModifierKeys WindowSettingsModel::dragModifiers() const {
    return c_.preferences.dragModifiers.get();
}

void WindowSettingsModel::setDragModifiers(ModifierKeys keys) {
    c_.preferences.dragModifiers.set(keys);
}

WindowSettingsModel::Caption WindowSettingsModel::dragCaption() const {
    const ModifierKeys keys = dragModifiers();
    if (keys.isEmpty()) return {"Choose at least one key, or dragging does nothing.", true};
    return {"Hold " + keys.symbols() +
                " and drag anywhere in a window to move it, no title bar needed. Right-drag to resize it "
                "from the "
                "nearest corner.",
            false};
}

std::optional<WindowSettingsModel::Caption> WindowSettingsModel::closingCaption() const {
    if (formEnabled()) return std::nullopt;
    // The permission's name depends on the system's major version, so it is looked up rather than
    // written out.
    return Caption{"All of these need " +
                       OnboardingGuide::accessibilityName(c_.processes.systemMajorVersion()) +
                       ", in General.",
                   true};
}

void WindowSettingsModel::pageAppeared() {
    // A second appearance in a row must not start the watch twice, as one disappearance stops it
    // once.
    if (shown_) return;
    shown_ = true;
    c_.tiling.startWatching();
}

void WindowSettingsModel::pageDisappeared() {
    if (!shown_) return;
    shown_ = false;
    c_.tiling.stopWatching();
}

} // namespace pierwick
