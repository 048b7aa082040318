#pragma once
// One group's section of the Menu Bar page: its rows (drag handle in menu-bar order, icon, name and
// subtitle, the row menu with the moves and the icon reset), then the end zone that takes drops. Rows
// and end zone carry and accept the dragged item's key as plain text. The Shown section has a refresh
// button in its header. Rows are kept and updated in place whenever something they read changes.

#include "MenuBarSettingsModel.h"
#include "Pierwick/ui/SettingsForm.h"

#include <map>
#include <memory>
#include <vector>

namespace pierwick {

class MenuBarRow;

class MenuBarGroupList : public FormSection {
    Q_OBJECT

public:
    MenuBarGroupList(MenuBarSettingsModel& model, MenuBarVisibility::Group group, const QString& footer,
                     platform::MainLoop& loop, QWidget* parent = nullptr);

    // The rows as listed now, top to bottom.
    std::vector<MenuBarRow*> listedRows();

private:
    void refreshRows();
    MenuBarRow* makeRow(const MenuBarSettingsModel::Row& row);
    void confirmReset(const MenuBarLayout::Item& item);

    MenuBarSettingsModel& model_;
    MenuBarVisibility::Group group_;
    std::map<std::string, MenuBarRow*> rows_;
    QWidget* endZone_ = nullptr;
    std::unique_ptr<LiveUpdate> live_;
};

} // namespace pierwick
