#pragma once
// One group's section of the Menu Bar page: its rows (drag handle in menu-bar order, icon, name and
// subtitle, the row menu with the moves and the icon reset), then the end zone that takes drops. Rows
// and end zone carry and accept the dragged item's key as plain text. The Shown section has a refresh
// button in its header. Rows are kept and updated in place whenever something they read changes; when
// the sequence of listed items changes (added, removed, moved, re-sorted) the section moves to its new
// order with the list spring.

#include "MenuBarSettingsModel.h"
#include "Pierwick/ui/LayoutMotion.h"
#include "Pierwick/ui/SettingsForm.h"

#include <map>
#include <memory>
#include <vector>

namespace pierwick {

class MenuBarRow;

class MenuBarGroupList : public FormSection {
    Q_OBJECT

  public:
    // The lists' two motions: the spring of a changed order, the ease of a drop target's highlight.
    static Motion::Timing listSpring() { return Motion::Timing::spring(0.35, 0.85); }
    static Motion::Timing highlightEase() { return Motion::Timing::easeOut(0.12); }

    MenuBarGroupList(MenuBarSettingsModel& model, MenuBarVisibility::Group group, const QString& footer,
                     platform::MainLoop& loop, QWidget* parent = nullptr);

    // The rows as listed now, top to bottom.
    std::vector<MenuBarRow*> listedRows();
    bool isMoving() const { return motion_.isRunning(); }

  private:
    void refreshRows();
    MenuBarRow* makeRow(const MenuBarSettingsModel::Row& row);
    void confirmReset(const MenuBarLayout::Item& item);

    MenuBarSettingsModel& model_;
    MenuBarVisibility::Group group_;
    platform::MainLoop& loop_;
    std::map<std::string, MenuBarRow*> rows_;
    QWidget* endZone_ = nullptr;
    // The keys listed, top to bottom, as last shown.
    std::vector<std::string> keys_;
    LayoutMotion motion_;
    std::unique_ptr<LiveUpdate> live_;
};

} // namespace pierwick
