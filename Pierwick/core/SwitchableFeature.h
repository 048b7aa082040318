#pragma once
// The one shape of a feature the feature controller switches on and off. On each pass the controller
// asks every feature, in its order, whether it should run now, and sets it running or not. Setting a
// feature to the state it is in keeps what it holds (its monitor, hot keys, toggle item).

#include "Pierwick/core/Preferences.h"

namespace pierwick {

class SwitchableFeature {
  public:
    // What a pass decides by. Each feature's switch as the permission and the desktop gate it; the
    // status snapshot reports these same values.
    struct Conditions {
        const Preferences& preferences;
        bool trusted = false;        // the Accessibility permission is granted
        bool windowDesktop = false;  // the window features' desktop is still there
        bool menuBarManaged = false; // menu-bar management is supported on this system

        bool previews() const { return trusted && preferences.previewsEnabled.get(); }
        bool dragSnapping() const { return windowFeatures() && preferences.snappingEnabled.get(); }
        bool keyboardSnapping() const { return windowFeatures() && preferences.snapShortcutsEnabled.get(); }
        bool moveAndResize() const { return windowFeatures() && preferences.modifierDragEnabled.get(); }
        bool dockActions() const { return trusted && preferences.dockActionsEnabled.get(); }
        // The permission plays no part.
        bool menuBarHider() const { return preferences.menuBarHiderEnabled.get() && menuBarManaged; }

      private:
        bool windowFeatures() const { return trusted && windowDesktop; }
    };

    virtual ~SwitchableFeature() = default;
    virtual bool shouldRun(const Conditions& now) const = 0;
    // Safe to repeat: running again what runs, or stopping what is stopped, changes nothing.
    virtual void setRunning(bool running) = 0;
};

} // namespace pierwick
