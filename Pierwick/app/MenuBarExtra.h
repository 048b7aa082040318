#pragma once
// The menu-bar item's presence: shown while the setting asks for it and menu-bar management does
// not hide it; the user removing it turns the setting off, unless the item must stay because the
// Dock icon is off or menu-bar management hides it anyway.

#include "Pierwick/core/Preferences.h"

#include <functional>

namespace pierwick {

class MenuBarExtra {
  public:
    // `ownIconShown`: whether menu-bar management lets the app's own item show now.
    MenuBarExtra(Preferences& preferences, std::function<bool()> ownIconShown)
        : prefs_(preferences), ownIconShown_(std::move(ownIconShown)) {}

    bool isInserted() const { return prefs_.showsMenuBarIcon.get() && ownIconShown_(); }
    void setInserted(bool inserted) {
        if (inserted) {
            prefs_.showsMenuBarIcon.set(true);
            return;
        }
        // Without the Dock icon the menu-bar item is the only way into the app: it stays on.
        if (!ownIconShown_() || !prefs_.showsDockIcon.get()) return;
        prefs_.showsMenuBarIcon.set(false);
    }

  private:
    Preferences& prefs_;
    std::function<bool()> ownIconShown_;
};

} // namespace pierwick
