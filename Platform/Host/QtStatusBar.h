#pragma once
// Status items on this OS: a system tray icon per item when the desktop has a tray (on X11 also
// before one starts: the icon shows once a tray appears), otherwise the items live only in the app
// (their state and menu are kept, nothing is drawn). A click on an item with a menu and no action opens
// the menu, as a menu-bar extra does; an item with an action runs it for a left or right click, and
// tells them apart through `currentClick`. An item's menu is one
// Qt menu for the item's life, changed in place, so an open menu follows every change while it
// stays open. Its entries show their symbols, their key equivalents (with Ctrl, the command key here)
// and an on/off item's check box in either state; a key equivalent pressed in the open menu chooses
// its entry.

#include "Platform/StatusBar.h"

#include <QIcon>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace pierwick::host {

class QtStatusBar final : public platform::StatusBar {
  public:
    // Draws a system symbol by name, coloured for a menu or the tray.
    using Symbols = std::function<QIcon(const std::string& symbolName)>;

    explicit QtStatusBar(Symbols symbols);
    ~QtStatusBar() override;

    ItemId addItem(const std::string& autosaveName) override;
    void removeItem(ItemId item) override;
    void setSymbol(ItemId item, const std::string& symbolName) override;
    void setTitle(ItemId item, const std::string& title) override;
    void setAccessibilityLabel(ItemId item, const std::string& label) override;
    void setToolTip(ItemId item, const std::string& toolTip) override;
    void setMenu(ItemId item, std::vector<platform::StatusMenuEntry> menu) override;
    void setAction(ItemId item, std::function<void()> action) override;
    void setRemovedByUserHandler(ItemId item, std::function<void()> handler) override;
    // The tray's click while an item's action runs for it.
    std::optional<Click> currentClick() override;
    // Opens the item's menu where the pointer is and returns when it closes.
    void performClick(ItemId item) override;

    // Whether the desktop showed status items when the app first asked (or made its first item).
    bool hasTray() const;
    size_t count() const { return items_.size(); }
    // The item's menu as it would show; null while it has none.
    QMenu* menu(ItemId item) const;

    // The key sequence of a key equivalent: "Ctrl+," for ",".
    static QString shortcutText(const std::string& keyEquivalent);

  private:
    struct Item;
    Item* find(ItemId id) const;
    // A click on an item's tray icon (QSystemTrayIcon::ActivationReason): a menu without an action
    // opens on a left click; an action runs for either click.
    void activated(ItemId id, int reason);

    // Whether items get tray icons: where a tray runs, and on X11 also before one starts.
    bool trayIcons() const;

    Symbols symbols_;
    // Asked on first use, not when made: Qt asks the session bus, which the app must have settled
    // with first (QtSessionBus.h).
    mutable std::optional<bool> tray_;
    std::optional<Click> click_;
    std::map<ItemId, std::unique_ptr<Item>> items_;
    ItemId nextId_ = 1;
};

} // namespace pierwick::host
