#pragma once
// The shared menu-bar state: which other applications' items are shown, in the overflow or hidden,
// what the toggle item reveals now, and the switches in Control Center's list of tracked
// applications that turn those groups into what macOS shows. Also keeps the saved left-to-right
// order and the moves between groups, and the short windows in which a launching app is let through.

#include "MenuBarAccess.h"
#include "MenuBarContext.h"
#include "MenuBarLayout.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/Observable.h"
#include "Pierwick/core/TextEnum.h"
#include "Platform/Lifetime.h"

#include "Platform/ContainerPreferences.h"
#include "Platform/Processes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace pierwick {

class MenuBarVisibility {
  public:
    static constexpr const char* kRestoreNotification = "com.quillmoor.pierwick.restoreMenuBar";
    // The command line's restore request to a running app: it stores a token under kRestoreRequestKey
    // before posting; the app answers under kRestoreResultKey with {"token", "error"} (error empty: done).
    static constexpr const char* kRestoreRequestKey = "menuBar.restoreRequest";
    static constexpr const char* kRestoreResultKey = "menuBar.restoreResult";
    static constexpr const char* kOverflowAppsKey = "menuBar.overflowApps";
    static constexpr const char* kHiddenAppsKey = "menuBar.hiddenApps";
    static constexpr const char* kHeldOffKey = "menuBar.heldOff";
    static constexpr const char* kOrderKey = "menuBar.order";
    static constexpr const char* kOwnIconGroupKey = "menuBar.ownIconGroup";
    static constexpr const char* kOwnIconInOverflowKey = "menuBar.ownIconInOverflow";
    static constexpr const char* kTrackedApplicationsKey = "trackedApplications";
    static constexpr const char* kOrderNotTaken = "macOS didn't take the new order.";

    // Menu-bar management needs system 27 or later and the three container-preference functions.
    static bool isSupported(const platform::Processes& processes,
                            const platform::ContainerPreferences& prefs) {
        return processes.systemMajorVersion() > 26 && prefs.copyFunctionFound() && prefs.setFunctionFound() &&
               prefs.synchronizeFunctionFound();
    }

    enum class Group { shown, overflow, hidden };
    enum class Reveal { none, overflow, all };
    enum class VisibilityError { noAccess, unreadable, writeFailed };
    static std::string errorDescription(VisibilityError error);
    // A failed write: one of ours, or the text of a file or serializer error.
    using WriteFailure = std::variant<VisibilityError, std::string>;
    static std::string describe(const WriteFailure& failure);

    // Starts a presence scan; `done` hears the bundle identifiers of the apps that show an item.
    using PresenceScan = std::function<void(std::function<void(std::set<std::string>)> done)>;

    MenuBarVisibility(MenuBarContext& context, MenuBarAccess& access, MenuBarLayout& layout,
                      PresenceScan presenceScan = {});

    bool isSupported() const { return isSupported(c_.processes, c_.containers); }

    // Observable state.
    Observable<std::vector<MenuBarLayout::Item>> items;
    Observable<std::map<std::string, bool>> switches;
    Observable<Reveal> reveal{Reveal::none};
    Observable<std::optional<std::set<std::string>>> present;
    Observable<bool> ownIconGroupChanged{false};
    Observable<std::optional<std::string>> lastError;
    Observable<std::set<std::string>> heldOff;

    const std::set<std::string>& overflowApps() const { return overflowApps_.get(); }
    const std::set<std::string>& hiddenApps() const { return hiddenApps_.get(); }
    // Each assignment is stored at once, also of an unchanged set.
    void setOverflowApps(std::set<std::string> apps);
    void setHiddenApps(std::set<std::string> apps);
    Group ownIconGroup() const;
    void setOwnIconGroup(Group group);
    bool ownIconShown() const;
    bool canManageMenuBar();

    // Groups and listing.
    Group group(const std::optional<std::string>& bundleIdentifier) const;
    bool isOffInSystemSettings(const std::string& bundleIdentifier) const;
    bool isListed(const MenuBarLayout::Item& item) const;
    std::vector<MenuBarLayout::Item> itemsIn(Group group) const;
    bool isTracked(const std::string& bundleIdentifier) const;
    bool canMove(const MenuBarLayout::Item& item) const;
    bool isOwnApp(const MenuBarLayout::Item& item) const {
        return item.isOwnApp(layout_.ownBundleIdentifier());
    }

    void refresh();
    // Writes the switches the groups and the reveal call for; the failure's text when a write failed.
    std::optional<std::string> applySwitches();
    void setReveal(Reveal value);
    // Puts every app back in the shown group; the message of a failed write, also left in lastError.
    std::optional<std::string> restoreAll();

    // Control Center's switches.
    using Array = platform::ValueArray;
    std::variant<Array, VisibilityError> readTrackedApplications();
    std::optional<platform::Bytes> readTrackedApplicationsData();
    static std::optional<std::string> bundleIdentifier(const platform::Value* location);
    std::optional<std::string> writeBackup(const platform::Bytes& data);
    std::optional<WriteFailure> writeSwitches(const std::map<std::string, bool>& wanted);

    // Order and moves.
    void applyOrder(const std::vector<std::string>& shown, const std::vector<std::string>& overflow,
                    const std::vector<std::string>& hidden);
    void restoreSavedOrder();
    std::vector<std::string> orderedKeys(Group group, bool unknownFirst,
                                         const std::map<std::string, size_t>& order) const;
    void move(const MenuBarLayout::Item& item, Group target);
    void move(const std::string& draggedKey, const MenuBarLayout::Item& before);
    void moveToEnd(const std::string& draggedKey, Group group);

    // Launches and icon resets. Each launch window and each reset holds the app in `launching`: it
    // leaves only when the last of them ends, so the end of one never switches the app off while
    // another still runs.
    void appLaunching(const std::string& bundleIdentifier);
    void resetIcon(const MenuBarLayout::Item& item);
    bool isLetThrough(const std::string& bundleIdentifier) const {
        return launching_.count(bundleIdentifier) > 0;
    }

    // Polling of a reset: 50 passes of 0.1 s, then 4 s for the reopened app to settle.
    static constexpr int kQuitPasses = 50;
    static constexpr double kQuitPass = 0.1, kSettle = 4.0, kLaunchWindow = 4.0;

    // The saved order `order`, with the keys of `previous` that it leaves out (apps that show no item
    // now) kept in their places: each right after the nearest key before it that is still there on the
    // same side of the toggle key (or right after the toggle key, or first).
    static std::vector<std::string> keepingPlaces(const std::vector<std::string>& previous,
                                                  std::vector<std::string> order,
                                                  const std::string& toggleKey);

  private:
    // While a hold lives, refreshes reload the switches and items at once but leave the presence scan
    // to the end of the hold, so a reveal, a move or a restore of the order scans once.
    struct ScanHold;
    std::shared_ptr<ScanHold> holdScans();
    void startPresenceScan();
    void storeSet(const char* key, const std::set<std::string>& set);
    void recordHeldOff(const std::set<std::string>& ids, bool held);
    std::vector<std::string> keysIn(Group group) const;
    void applyOrderAround(Group group, const std::vector<std::string>& keys);
    // For a drop of `draggedKey` into `group`: true when it is reordered there; a drop from another
    // group moves the item instead.
    bool reordersWithin(const std::string& draggedKey, Group group);
    bool managementAllowed();
    void holdLaunching(const std::string& bundleIdentifier);
    void releaseLaunching(const std::string& bundleIdentifier);
    void finishReset(const std::string& bundleIdentifier);
    void pollQuit(int pid, std::string bundleIdentifier, std::string bundlePath, std::string name, int pass);

    MenuBarContext& c_;
    MenuBarAccess& access_;
    MenuBarLayout& layout_;
    PresenceScan presenceScan_;
    Logger log_;
    Observable<std::set<std::string>> overflowApps_, hiddenApps_;
    // The apps let through, with the number of launch windows and resets holding each.
    std::map<std::string, int> launching_;
    std::uint64_t presenceGeneration_ = 0;
    int scanHolds_ = 0;
    bool scanWanted_ = false;
    platform::Lifetime life_;
};

template <> struct EnumNames<MenuBarVisibility::Group> {
    static constexpr std::array<std::string_view, 3> names{"shown", "overflow", "hidden"};
};

} // namespace pierwick
