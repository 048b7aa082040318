#pragma once
// Status items on this OS: a system tray icon per item when the desktop has a tray, otherwise the
// items live only in the app (their state is kept, nothing is drawn).

#include "Platform/StatusBar.h"

#include <map>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace pierwick::host {

class QtStatusBar final : public platform::StatusBar {
public:
    // `symbolsFolder` holds "<symbol name>.svg".
    explicit QtStatusBar(std::string symbolsFolder);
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

    bool hasTray() const { return tray_; }
    size_t count() const { return items_.size(); }

private:
    struct Item;
    Item* find(ItemId id);

    std::string symbols_;
    bool tray_;
    std::map<ItemId, std::unique_ptr<Item>> items_;
    ItemId nextId_ = 1;
};

} // namespace pierwick::host
