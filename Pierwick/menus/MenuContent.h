#pragma once
// The menu-bar item's menu, kept current: it hands its items to `show` at once and again after any
// value it read changes (an update found, trust granted or withdrawn, a switch changed, whether a
// check can start), also while the menu is open. The status bar shows them as its menu entries.

#include "MenuItems.h"

#include "Platform/Lifetime.h"

#include "Platform/MainLoop.h"
#include "Platform/StatusBar.h"

#include <functional>
#include <vector>

namespace pierwick {

class MenuContent {
  public:
    using Show = std::function<void(const std::vector<MenuItems::Item>&)>;

    MenuContent(MenuItems items, platform::MainLoop& loop, Show show);
    MenuContent(const MenuContent&) = delete;
    MenuContent& operator=(const MenuContent&) = delete;

    const std::vector<MenuItems::Item>& items() const { return current_; }

    // The items as the status bar's menu entries: titles, symbols, key equivalents, a toggle's on/off
    // state; a note becomes a disabled entry.
    static std::vector<platform::StatusMenuEntry> entries(const std::vector<MenuItems::Item>& items);

  private:
    void refresh();

    MenuItems items_;
    platform::MainLoop& loop_;
    Show show_;
    std::vector<MenuItems::Item> current_;
    bool refreshPending_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
