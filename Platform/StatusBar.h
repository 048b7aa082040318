#pragma once
// The system menu bar's status items of this application: a symbol or a title, an accessibility
// label, a tool tip, a menu or a click action, and the user taking an item out of the menu bar.

#include "Keys.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::platform {

struct StatusMenuEntry {
    std::string title; // empty for a separator
    // A system symbol's name, drawn before the title; empty for none.
    std::string symbol;
    // Taken with the command key ("," or "q"); empty for none.
    std::string keyEquivalent;
    bool enabled = true;
    // An on/off item shows its state (a check mark while on); a plain item has none.
    std::optional<bool> state;
    std::function<void()> action;

    bool isSeparator() const { return title.empty(); }
};

class StatusBar {
  public:
    using ItemId = std::uint64_t;
    virtual ~StatusBar() = default;

    // A new item, shown at once; `autosaveName` keeps its place between runs.
    virtual ItemId addItem(const std::string& autosaveName) = 0;
    virtual void removeItem(ItemId item) = 0;

    // A system symbol by name (drawn from Resources/Symbols), or a text title.
    virtual void setSymbol(ItemId item, const std::string& symbolName) = 0;
    virtual void setTitle(ItemId item, const std::string& title) = 0;
    virtual void setAccessibilityLabel(ItemId item, const std::string& label) = 0;
    virtual void setToolTip(ItemId item, const std::string& toolTip) = 0;
    // The menu shown on a click; an empty menu leaves the click to the action. A menu that is open
    // changes in place.
    virtual void setMenu(ItemId item, std::vector<StatusMenuEntry> menu) = 0;
    virtual void setAction(ItemId item, std::function<void()> action) = 0;

    // Called on the main loop when the user drags the item out of the menu bar (it is gone then).
    virtual void setRemovedByUserHandler(ItemId item, std::function<void()> handler) = 0;

    // The event an item's action is running for.
    struct Click {
        bool rightMouseUp = false;
        EventFlags modifierFlags = EventFlags::none;
    };
    // Empty when the system gives no current event (and outside an action).
    virtual std::optional<Click> currentClick() { return std::nullopt; }
    // The keyboard's modifier flags now.
    virtual EventFlags currentModifierFlags() { return EventFlags::none; }
    // Clicks the item's button as the user would: shows its menu and returns when the menu closes.
    virtual void performClick(ItemId item) {}
};

} // namespace pierwick::platform
