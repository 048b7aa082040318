#pragma once
// The items of the app's short menu, shown by the menu-bar item and by the toggle item's context
// menu: which items exist in the present state, their titles, symbols, key equivalents, enabled and
// check states, and what choosing each one does. Building reads the shared models through their
// observable getters, so a caller inside an observation-tracking scope hears of the next change.

#include <functional>
#include <string>
#include <vector>

namespace pierwick {

class AccessibilityMonitor;
class Preferences;
class Updater;

class MenuItems {
  public:
    enum class Kind { action, toggle, note, separator };

    struct Item {
        Kind kind = Kind::separator;
        // Plain text; a menu that gives "&" a meaning escapes it when it shows the title.
        std::string title;
        // A system symbol's name, or empty.
        std::string symbol;
        // Taken with the Command key: "," or "q"; empty for none.
        std::string keyEquivalent;
        bool enabled = true;
        bool checked = false;
        std::function<void()> action;
    };

    struct Context {
        Preferences& preferences;
        AccessibilityMonitor& accessibility;
        Updater& updater;
        // Opens the settings window (each menu brings its own way of doing it).
        std::function<void()> openSettings;
        // Ends the application.
        std::function<void()> quit;
    };

    static constexpr const char* kAllowTitle = "Allow Pierwick to Control Windows…";
    static constexpr const char* kNeededTitle =
        "Needed for previews, snapping, modifier-drag and Dock actions.";

    explicit MenuItems(Context context) : c_(std::move(context)) {}

    // The items for the values of this moment, top to bottom.
    std::vector<Item> build() const;

  private:
    Context c_;
};

} // namespace pierwick
