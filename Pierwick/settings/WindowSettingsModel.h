#pragma once
// The Windows page without its pixels: which rows are enabled, the conflict notes against the
// system's own tiling, the captions chosen by the modifier sets, the Maximize shortcut with its
// reset, the hot keys another application holds, and the tiling watch while the page is shown.

#include "Pierwick/access/Hotkey.h"
#include "Pierwick/core/ModifierKeys.h"

#include "Platform/KeyboardLayout.h"
#include "Platform/Processes.h"

#include <optional>
#include <string>

namespace pierwick {

class AccessibilityMonitor;
class Preferences;
class SnapShortcuts;
class SystemTiling;

class WindowSettingsModel {
  public:
    struct Context {
        Preferences& preferences;
        AccessibilityMonitor& accessibility;
        SystemTiling& tiling;
        SnapShortcuts& shortcuts;
        platform::KeyboardLayout& keyboardLayout;
        const platform::Processes& processes;
    };

    struct Caption {
        std::string text;
        bool orange = false;
        bool operator==(const Caption&) const = default;
    };

    // One key of the modifier rows, in the order the rows show them, by the name this OS gives it.
    // `set` with `key` added (on) or removed (off).
    static ModifierKeys toggled(ModifierKeys set, ModifierKeys key, bool on);

    explicit WindowSettingsModel(Context context);
    ~WindowSettingsModel();
    WindowSettingsModel(const WindowSettingsModel&) = delete;
    WindowSettingsModel& operator=(const WindowSettingsModel&) = delete;

    // The whole form, only while Accessibility is granted.
    bool formEnabled() const;

    // Snapping: the rows under the main switch, the three conflict notes and the footer button.
    bool snappingRowsEnabled() const;
    bool sidesConflict() const;
    bool topConflict() const;
    bool optionDragConflict() const;
    bool showsTilingSettingsButton() const;
    void openTilingSettings();

    // Keyboard shortcuts.
    bool shortcutRowsEnabled() const;
    ModifierKeys arrowModifiers() const;
    // Stores the arrow keys' modifiers, then re-registers the hot keys when they are running.
    void setArrowModifiers(ModifierKeys keys);
    Caption arrowCaption() const;
    Hotkey::Combination maximizeCombination() const;
    void setMaximizeShortcut(Hotkey::Combination combination);
    void resetMaximizeShortcut();
    bool resetEnabled() const;
    // "Back to Ctrl+Alt+↩".
    std::string resetToolTip() const;
    // The warning naming the combinations another application holds, while shortcuts are on.
    std::optional<std::string> failureWarning() const;

    // Move and resize.
    bool dragRowsEnabled() const;
    ModifierKeys dragModifiers() const;
    void setDragModifiers(ModifierKeys keys);
    Caption dragCaption() const;

    // The closing section, only while Accessibility is missing.
    std::optional<Caption> closingCaption() const;

    void pageAppeared();
    void pageDisappeared();

  private:
    Context c_;
    bool shown_ = false;
};

} // namespace pierwick
