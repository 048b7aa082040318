#pragma once
// The app's short menu as a Qt menu. makeMenu() builds the toggle item's context menu from the
// values of that moment; it does not follow later changes. fill() is also how the menu-bar item's
// menu, kept current by MenuContent, is drawn again.

#include "MenuItems.h"

#include <QMenu>

#include <memory>
#include <vector>

namespace pierwick {

class StatusMenu {
public:
    // A new menu with the items of this moment; the caller shows it and drops it.
    static std::unique_ptr<QMenu> makeMenu(const MenuItems& items);
    // Replaces the actions of `menu` with `items`.
    static void fill(QMenu& menu, const std::vector<MenuItems::Item>& items);
    // One action item with its title (mnemonics escaped), optional symbol and action.
    static QAction* makeItem(QMenu& menu, const MenuItems::Item& item);
};

} // namespace pierwick
