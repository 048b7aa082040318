/*
 * Holds status items in a map by id and plays the part of the user who clicks them or drags them
 * away. The application fills an item through the setters, and a test then reads it back or clicks
 * it. A click either records the item's menu or runs its action at once, while a removal by the
 * user reaches its handler only when the main loop runs posted work. The loop is held by reference
 * and must outlive this object.
 */
#pragma once
// The simulated menu bar's status items of this application, with a test-facing click and removal.

#include "Platform/MainLoop.h"
#include "Platform/StatusBar.h"

#include <map>
#include <optional>

namespace pierwick::sim {

class SimStatusBar final : public platform::StatusBar {
  public:
    struct Item {
        std::string autosaveName, symbol, title, accessibilityLabel, toolTip;
        std::vector<platform::StatusMenuEntry> menu;
        std::function<void()> action;
        std::function<void()> removedByUser;
    };

    explicit SimStatusBar(platform::MainLoop& loop) : loop_(loop) {}

    ItemId addItem(const std::string& autosaveName) override {
        ItemId id = nextId_++;
        // Indexing creates the item; the setters go through with(), which creates nothing, so an
        // id has to come from here first.
        items_[id].autosaveName = autosaveName;
        return id;
    }
    void removeItem(ItemId item) override { items_.erase(item); }
    void setSymbol(ItemId item, const std::string& name) override {
        with(item, [&](Item& i) { i.symbol = name; });
    }
    void setTitle(ItemId item, const std::string& title) override {
        with(item, [&](Item& i) { i.title = title; });
    }
    void setAccessibilityLabel(ItemId item, const std::string& label) override {
        with(item, [&](Item& i) { i.accessibilityLabel = label; });
    }
    void setToolTip(ItemId item, const std::string& tip) override {
        with(item, [&](Item& i) { i.toolTip = tip; });
    }
    void setMenu(ItemId item, std::vector<platform::StatusMenuEntry> menu) override {
        with(item, [&](Item& i) { i.menu = std::move(menu); });
    }
    void setAction(ItemId item, std::function<void()> action) override {
        with(item, [&](Item& i) { i.action = std::move(action); });
    }
    void setRemovedByUserHandler(ItemId item, std::function<void()> handler) override {
        with(item, [&](Item& i) { i.removedByUser = std::move(handler); });
    }

    std::optional<Click> currentClick() override { return click_; }
    platform::EventFlags currentModifierFlags() override { return modifierFlags; }
    void performClick(ItemId id) override {
        // Records the menu even when it is empty and leaves the action alone, unlike click().
        with(id, [&](Item& i) { shownMenus.push_back(i.menu); });
    }

    // Test-facing.
    // The user clicks the item: its action runs with that event current (a menu, if set, shows instead).
    void click(ItemId id, bool rightMouseUp = false,
               platform::EventFlags eventModifiers = platform::EventFlags::none) {
        auto it = items_.find(id);
        if (it == items_.end()) return;
        if (!it->second.menu.empty()) {
            shownMenus.push_back(it->second.menu);
            return;
        }
        // A copy, because the action may remove its own item or set a new action, which would
        // destroy the stored function while it runs.
        auto action = it->second.action;
        click_ = Click{rightMouseUp, eventModifiers};
        if (action) action();
        // The click is current only while the action runs; code that asks for it later, from
        // posted work for instance, gets nothing.
        click_.reset();
    }
    // Modifier keys held on the keyboard now.
    platform::EventFlags modifierFlags = platform::EventFlags::none;
    // Every menu shown by a click, in order.
    std::vector<std::vector<platform::StatusMenuEntry>> shownMenus;

    const Item* item(ItemId id) const {
        auto it = items_.find(id);
        return it == items_.end() ? nullptr : &it->second;
    }
    const Item* itemNamed(const std::string& autosaveName) const {
        for (auto& [id, i] : items_)
            if (i.autosaveName == autosaveName) return &i;
        return nullptr;
    }
    std::optional<ItemId> idNamed(const std::string& autosaveName) const {
        for (auto& [id, i] : items_)
            if (i.autosaveName == autosaveName) return id;
        return std::nullopt;
    }
    size_t count() const { return items_.size(); }
    // The user drags the item out of the menu bar: it goes, and its handler hears of it on the loop.
    void userRemove(ItemId id) {
        auto it = items_.find(id);
        if (it == items_.end()) return;
        // Taken out before the erase destroys it. By the time the loop runs the handler, the item
        // can no longer be found by id or name. removeItem() erases without calling the handler.
        auto handler = std::move(it->second.removedByUser);
        items_.erase(it);
        if (handler) loop_.post(std::move(handler));
    }

  private:
    // Calls f at once, on the stored item, so the setters' lambdas may capture their arguments by
    // reference. An unknown or removed id is ignored.
    template <class F> void with(ItemId id, F&& f) {
        auto it = items_.find(id);
        if (it != items_.end()) f(it->second);
    }
    platform::MainLoop& loop_;
    std::optional<Click> click_;
    std::map<ItemId, Item> items_;
    ItemId nextId_ = 1;
};

} // namespace pierwick::sim
