#pragma once
// The Menu Bar page without its pixels: which sections show, the captions, the sort choice, the rows of
// the three group lists with their subtitles and menus, drops and hover targets, and the refreshes
// while the page is shown. Every action is a call into the shared menu-bar model.

#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/Observable.h"
#include "Pierwick/menubar/MenuBarServices.h"
#include "Platform/Lifetime.h"

#include "Platform/ServiceManagement.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class Preferences;

class MenuBarSettingsModel {
  public:
    using Group = MenuBarVisibility::Group;
    using Container = MenuBarAccess::Container;
    using Item = MenuBarLayout::Item;

    static constexpr const char* kSortByNameKey = "menuBar.sortByName";
    static constexpr double kLaunchRefreshDelay = 1.0;
    static constexpr std::array<Group, 3> kGroups = {Group::shown, Group::overflow, Group::hidden};
    static constexpr std::array<Container, 2> kContainers = {Container::controlCenter, Container::menuBar};

    struct Context {
        Preferences& preferences;
        MenuBarServices& menuBar;
        LoginItem& loginItem;
        platform::ServiceManagement& services;
        // Names in the user's language order, ignoring case (negative: a first); the page gives its
        // collator. Without one, names compare by their bytes, ignoring ASCII case.
        std::function<int(const std::string& a, const std::string& b)> compareNames = {};
    };

    struct Row {
        Item item;
        std::optional<std::string> subtitle;
        bool canReorder = false;
        bool isDropTarget = false;
        // The groups offered by "Move to …", in order; empty when the item cannot move.
        std::vector<Group> moveTargets;
        bool canResetIcon = false;
        bool menuAvailable() const { return !moveTargets.empty() || canResetIcon; }
    };

    static const char* title(Group group);
    static const char* footer(Group group);
    static const char* label(Container container);
    // The auto-rehide slider's value: "Never" for 0, else whole seconds and " s".
    static std::string rehideText(double seconds);

    explicit MenuBarSettingsModel(Context context);
    ~MenuBarSettingsModel() { pageDisappeared(); }
    MenuBarSettingsModel(const MenuBarSettingsModel&) = delete;
    MenuBarSettingsModel& operator=(const MenuBarSettingsModel&) = delete;

    MenuBarVisibility& visibility() { return c_.menuBar.visibility; }
    MenuBarAccess& access() { return c_.menuBar.access; }

    // Evaluated afresh at each drawing.
    bool supported() const { return c_.menuBar.visibility.isSupported(); }
    bool manageable() { return c_.menuBar.visibility.canManageMenuBar(); }
    // Why menu-bar management is unsupported: the system is older than 27, or it lacks the functions.
    std::string unsupportedNotice() const;
    // The last error shows whenever management could run, with the hider on or off (a failed restore
    // shows while the hider is off).
    bool showsError();
    bool granted(Container container) const { return c_.menuBar.access.granted.get().count(container) > 0; }
    // Offered only while management is supported: the folder picker has nothing to grant otherwise.
    bool canRequestAccess() const { return supported(); }
    void requestAccess(Container container) { c_.menuBar.access.requestAccess(container); }
    // The hint to turn crash recovery on: the hider is on, the agent ships, and it is not registered.
    bool crashHintShown() const;
    // Opens at login and reopens after a crash; an error is dropped.
    void reopenAutomatically();

    Observable<bool> sortByName{true};
    void setSortByName(bool byName);
    std::string sortCaption() const;

    // Drag state of the lists, memory only.
    Observable<std::optional<std::string>> dropTarget;
    Observable<std::optional<Group>> endTarget;

    // The group's items as the list shows them: by name, or right to left in menu-bar order.
    bool isSorted(Group group) const { return sortByName.get() || group == Group::hidden; }
    std::vector<Item> list(Group group) const;
    std::vector<Row> rows(Group group) const;
    std::string endZoneText(Group group) const;
    std::optional<std::string> subtitle(const Item& item) const;
    std::shared_ptr<const platform::Picture> icon(const Item& item) const {
        return item.icon(c_.menuBar.context.workspace);
    }
    bool canResetIcon(const Item& item) const;

    // Drops of plain text (the dragged item's key); false when refused.
    bool dropOnRow(const std::optional<std::string>& text, const Item& target, Group group);
    bool dropOnEnd(const std::optional<std::string>& text, Group group);
    // Hover reports of a drag entering or leaving a row or an end zone.
    void hoverRow(const std::string& key, bool entered);
    void hoverEnd(Group group, bool entered);

    static std::string resetMessage(const Item& item);
    static std::string resetInformative(const Item& item, Group group);

    void pageAppeared();
    void pageDisappeared();

  private:
    Context c_;
    bool shown_ = false;
    Subscription grantedChanges_;
    platform::Workspace::ObserverId launches_ = 0;
    platform::Lifetime life_;
};

} // namespace pierwick
