#pragma once
// The snap hot keys: the four arrows with the chosen modifiers tile the front window to a half of
// its screen, two arrows held together to a quarter, and the maximise shortcut fills the screen.
// Registers them, lists the combinations the system refused, and performs the snap.

#include "SnapZone.h"
#include "WindowAnimator.h"

#include "Pierwick/access/Hotkey.h"
#include "Pierwick/core/Observable.h"

#include "Platform/Platform.h"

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
    static std::uint16_t keyCode(Arrow arrow);

    // The one action name of the stored shortcut map.
    static constexpr const char* kMaximizeAction = "maximize";
    // Return with Control and Option ("36:6144").
    static constexpr Hotkey::Combination kDefaultMaximize{36, Hotkey::kControl | Hotkey::kOption};
    static constexpr double kAppMessagingTimeout = 0.5;

    struct Context {
        platform::Platform& platform;
        Preferences& preferences;
        WindowAnimator& animator;
    };

    explicit SnapShortcuts(Context context);
    ~SnapShortcuts();
    SnapShortcuts(const SnapShortcuts&) = delete;
    SnapShortcuts& operator=(const SnapShortcuts&) = delete;

    static SnapShortcuts& shared();

    // Display strings of the combinations the system refused at the last reload, in order of
    // registration; assigned only when the list changes.
    Observable<std::vector<std::string>> failed;
    // Whether the feature is on (set by the feature controller).
    Observable<bool> isRunning{false};

    // Unregisters every hot key, then registers the arrows (unless no arrow modifier is chosen)
    // and the maximise shortcut.
    void reload();
    // Off: every hot key released, the failures cleared.
    void stop();
    // Stores the maximise shortcut (the default removes the stored entry) and reloads when running.
    void setMaximizeShortcut(Hotkey::Combination combination);
    // The stored maximise shortcut, or the default when none is stored or it does not parse.
    Hotkey::Combination maximizeCombination() const;

    // An arrow hot key's action: the arrows held now, with the pressed one, pick the zone.
    void arrowPressed(Arrow arrow);
    static std::optional<SnapZone> zone(const std::set<Arrow>& arrows);
    // Tiles the focused window of the frontmost application, or beeps.
    void snapFocusedWindow(SnapZone zone);

    const std::vector<std::shared_ptr<Hotkey>>& hotkeys() const { return hotkeys_; }

private:
    void unregisterAll();

    Context c_;
    std::vector<std::shared_ptr<Hotkey>> hotkeys_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

} // namespace pierwick
