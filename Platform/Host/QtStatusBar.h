#pragma once
// Status items on this OS: a system tray icon per item when the desktop has a tray, otherwise the
// items live only in the app (their state and menu are kept, nothing is drawn). An item's menu is one
// Qt menu for the item's life, changed in place, so an open menu follows every change while it
// stays open. Its entries show their symbols, their key equivalents (with Ctrl, the command key here)
// and an on/off item's check box in either state; a key equivalent pressed in the open menu chooses
// its entry.

#include "Platform/StatusBar.h"

#include <QIcon>

#include <functional>
#include <map>
#include <memory>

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

    // Whether the desktop shows status items at all.
    bool hasTray() const { return tray_; }
    size_t count() const { return items_.size(); }
    // The item's menu as it would show; null while it has none.
    QMenu* menu(ItemId item) const;

    // The key sequence of a key equivalent: "Ctrl+," for ",".
    static QString shortcutText(const std::string& keyEquivalent);

private:
    struct Item;
    Item* find(ItemId id) const;

    Symbols symbols_;
    bool tray_;
    std::map<ItemId, std::unique_ptr<Item>> items_;
    ItemId nextId_ = 1;
};

} // namespace pierwick::host
