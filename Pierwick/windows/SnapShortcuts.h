#pragma once
// The snap hot keys: the four arrows with the chosen modifiers tile the front window to a half of
// its screen, two arrows held together to a quarter, and the maximise shortcut fills the screen.
// Registers them, lists the combinations the system refused, and performs the snap.
// A snap works from the press as the system reported it: the arrows down and the window active when
// the key went down (later input, such as an arrow released or a window closed before the action
// runs, does not change it). Traces its decisions under the category "shortcuts".

#include "Platform/Lifetime.h"
#include "SnapZone.h"
#include "WindowAnimator.h"

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/access/Hotkey.h"
#include "Pierwick/access/HotkeyCenter.h"
#include "Pierwick/core/Observable.h"

#include "Platform/Ports.h"
#include "Platform/Trace.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pierwick {

class Preferences;

class SnapShortcuts {
  public:
    enum class Arrow { left, right, up, down };
    static platform::KeyCode keyCode(Arrow arrow);

    // The one action name of the stored shortcut map.
    static constexpr const char* kMaximizeAction = "maximize";
    // Return with Control and Option ("36:6144").
    static constexpr Hotkey::Combination kDefaultMaximize{
        platform::KeyCode::returnKey, platform::HotKeyModifiers::control | platform::HotKeyModifiers::option};
    static constexpr double kAppMessagingTimeout = 0.5;
    static constexpr const char* kTraceCategory = "shortcuts";

    struct Context {
        platform::Ports<platform::Log, platform::KeyboardLayout, platform::Events,
                        platform::AccessibilityTrust, platform::Accessibility, platform::Workspace,
                        platform::WindowServer, platform::Screens, platform::Sound>
            platform;
        Preferences& preferences;
        WindowAnimator& animator;
        HotkeyCenter& hotkeys;
    };

    explicit SnapShortcuts(Context context);
    ~SnapShortcuts();
    SnapShortcuts(const SnapShortcuts&) = delete;
    SnapShortcuts& operator=(const SnapShortcuts&) = delete;

    // Display strings of the combinations the system refused at the last reload, in order of
    // registration; assigned only when the list changes.
    Observable<std::vector<std::string>> failed;
    // Whether the feature is on (set by the feature controller).
    Observable<bool> isRunning{false};

    // Unregisters every hot key, then registers the arrows (unless no arrow modifier is chosen)
    // and the maximise shortcut.
    void reload();
    // Reloads when the settings now ask for other combinations than the last reload registered
    // (the arrow modifiers or the maximise shortcut changed).
    void reloadIfChanged();
    // Off: every hot key released, the failures cleared.
    void stop();
    // Stores the maximise shortcut (the default removes the stored entry) and reloads when running.
    void setMaximizeShortcut(Hotkey::Combination combination);
    // The stored maximise shortcut, or the default when none is stored or it does not parse.
    Hotkey::Combination maximizeCombination() const;

    // An arrow hot key's action: the arrows held at the press (the keyboard now where the press does
    // not say), with the pressed one, pick the zone.
    void arrowPressed(Arrow arrow, const platform::HotKeyEvent& press = {});
    static std::optional<SnapZone> zone(const std::set<Arrow>& arrows);
    // Tiles the window that was active at the press, or else the focused window of the frontmost
    // application; beeps when there is none. A window gone since the press is left alone.
    void snapFocusedWindow(SnapZone zone, const platform::HotKeyEvent& press = {});

    const std::vector<std::shared_ptr<Hotkey>>& hotkeys() const { return hotkeys_; }

  private:
    void unregisterAll();
    // The arrows (when an arrow modifier is chosen) and the maximise shortcut, in registration order.
    std::vector<Hotkey::Combination> wanted() const;
    std::optional<AXUIElement> activeWindow(const platform::HotKeyEvent& press, bool& gone);

    Context c_;
    platform::Trace trace_;
    std::vector<std::shared_ptr<Hotkey>> hotkeys_;
    std::vector<Hotkey::Combination> registered_; // what the last reload tried
    platform::Lifetime life_;
};

} // namespace pierwick
