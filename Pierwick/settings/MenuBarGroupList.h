#pragma once
// One group's section of the Menu Bar page: its rows (drag handle in menu-bar order, name and
// subtitle, the row menu with the moves and the icon reset), then the end zone that takes drops.
// Rows and end zone carry and accept the dragged item's key as plain text. The section rebuilds
// itself whenever something it read changes.

#include "MenuBarSettingsModel.h"
#include "Pierwick/ui/SettingsForm.h"

#include <memory>

namespace pierwick {

class MenuBarGroupList : public FormSection {
public:
    MenuBarGroupList(MenuBarSettingsModel& model, MenuBarVisibility::Group group, const QString& footer,
                     platform::MainLoop& loop, QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* makeRow(const MenuBarSettingsModel::Row& row);
    QWidget* makeEndZone();
    void confirmReset(const MenuBarLayout::Item& item);

    MenuBarSettingsModel& model_;
    MenuBarVisibility::Group group_;
    std::unique_ptr<LiveUpdate> live_;
};

} // namespace pierwick
