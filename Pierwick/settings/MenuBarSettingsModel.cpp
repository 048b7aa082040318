/*
 * Turns the shared menu bar state into what the page draws, and drops and hovers back into calls
 * on that state. rows() is the main path: list() fetches a group's items and orders them, then
 * each item gets its subtitle, its move targets and its reset choice. No rows are kept between
 * calls; only the sort choice and the two hover targets live here, as observables. pageAppeared()
 * and pageDisappeared() bracket the observers that refresh the visibility while the page shows.
 */
#include "MenuBarSettingsModel.h"

#include "Pierwick/core/Preferences.h"

#include <algorithm>
#include <cctype>

namespace pierwick {

namespace {

// Ignoring ASCII case, byte by byte: the order without the page's collator.
int compareBytes(const std::string& a, const std::string& b) {
    // Bytes go through unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes above 127 can be as plain char. "Bar" against "bat" matches twice, then r < t
    // gives -1.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i])),
                  y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // One name is now a prefix of the other: the shorter goes first, so "Mail" precedes "Mail 2",
    // and equal lengths mean equal names.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool isModule(const MenuBarLayout::Item& item) {
    // With start position 0, rfind can match only at the beginning of the key, which makes this a
    // prefix test.
    return item.key.rfind("module:", 0) == 0;
}

} // namespace

const char* MenuBarSettingsModel::title(Group group) {
    switch (group) {
    case Group::shown:
        return "Shown";
    case Group::overflow:
        return "Overflow";
    case Group::hidden:
        return "Hidden";
    }
    // A value that matches no case yields an empty string, not null: callers build a std::string
    // from this result.
    return "";
}

const char* MenuBarSettingsModel::footer(Group group) {
    switch (group) {
    case Group::shown:
        return "Always in the menu bar, right of the arrow.";
    case Group::overflow:
        return "Behind the arrow: shown when you click it.";
    case Group::hidden:
        return "Off even when the arrow is clicked; \u2325-click shows them. Apps turned off in System "
               "Settings stay "
               "off.";
    }
    return "";
}

const char* MenuBarSettingsModel::label(Container container) {
    return container == Container::controlCenter ? "Show and hide items" : "Reorder items";
}

std::string MenuBarSettingsModel::rehideText(double seconds) {
    // Only an exact zero reads "Never". The cast below drops the fraction, so 7.9 gives "7 s" and
    // 0.5 gives "0 s".
    if (seconds == 0) return "Never";
    return std::to_string(static_cast<long long>(seconds)) + " s";
}

MenuBarSettingsModel::MenuBarSettingsModel(Context context) : c_(context) {
    auto stored = c_.menuBar.context.defaults.object(kSortByNameKey);
    // A missing or non-boolean stored value leaves the default, which is to sort by name.
    if (stored && stored->asBool()) sortByName.set(*stored->asBool());
}

std::string MenuBarSettingsModel::unsupportedNotice() const {
    // From 27 on only the container functions can be missing: saying "needs macOS 27" would be wrong.
    if (c_.menuBar.context.processes.systemMajorVersion() > 26)
        return "Menu bar hiding isn\u2019t available on this system.";
    return "Menu bar hiding needs macOS 27, where macOS manages menu bar items itself. It isn\u2019t "
           "available on "
           "this version.";
}

bool MenuBarSettingsModel::showsError() {
    return supported() && manageable() && c_.menuBar.visibility.lastError.get().has_value();
}

bool MenuBarSettingsModel::crashHintShown() const {
    if (!c_.preferences.menuBarHiderEnabled.get() || !c_.loginItem.agentAvailable()) return false;
    auto status = c_.services.status(platform::ServiceRef::agent(LoginItem::kAgentPlistName));
    // An agent still waiting for approval counts as registered, so the hint is already gone at
    // that point.
    return status != platform::ServiceStatus::enabled && status != platform::ServiceStatus::requiresApproval;
}

void MenuBarSettingsModel::reopenAutomatically() {
    c_.loginItem.apply({true, true});
}

void MenuBarSettingsModel::setSortByName(bool byName) {
    // Saved before the observable changes, so whoever reacts to the change finds the new choice in
    // the defaults.
    c_.menuBar.context.defaults.set(kSortByNameKey, platform::Value(byName));
    sortByName.set(byName);
}

std::string MenuBarSettingsModel::sortCaption() const {
    return sortByName.get()
               ? "Switch to menu bar order to rearrange items."
               : "Top to bottom is right to left in the menu bar: the top row sits nearest the clock. "
                 "Drag a row by its handle to move it.";
}

std::vector<MenuBarLayout::Item> MenuBarSettingsModel::list(Group group) const {
    auto items = c_.menuBar.visibility.itemsIn(group);
    // Stable: names that compare equal keep their left-to-right order.
    const auto& compare = c_.compareNames ? c_.compareNames : compareBytes;
    // The reference above also keeps a temporary alive: when no collator was given, compareBytes
    // is wrapped in a std::function that lasts until this method returns. In menu bar order, items
    // A, B, C from left to right become C, B, A from top to bottom.
    if (isSorted(group))
        std::stable_sort(items.begin(), items.end(),
                         [&](const Item& a, const Item& b) { return compare(a.name, b.name) < 0; });
    else
        std::reverse(items.begin(), items.end());
    return items;
}

// The first match wins, so the order matters: an app turned off in System Settings says so even if
// it is Pierwick itself or untracked. The identifier is tested before the lines that dereference
// it.
std::optional<std::string> MenuBarSettingsModel::subtitle(const Item& item) const {
    auto& v = c_.menuBar.visibility;
    if (isModule(item)) return "macOS";
    if (!item.bundleIdentifier) return std::nullopt;
    if (v.isOffInSystemSettings(*item.bundleIdentifier)) return "Off in System Settings";
    const bool own = v.isOwnApp(item);
    if (!own && !v.isTracked(*item.bundleIdentifier))
        return "Reorder only \u00b7 reopen the app to move it between groups";
    if (own) return "Right-click the arrow for the same menu";
    return std::nullopt;
}

bool MenuBarSettingsModel::canResetIcon(const Item& item) const {
    // Resetting quits and reopens an app, so it is offered only for one found among the running
    // applications.
    if (isModule(item) || c_.menuBar.visibility.isOwnApp(item) || !item.bundleIdentifier) return false;
    for (const auto& app : c_.menuBar.context.workspace.runningApplications())
        if (app.bundleIdentifier == *item.bundleIdentifier) return true;
    return false;
}

std::vector<MenuBarSettingsModel::Row> MenuBarSettingsModel::rows(Group group) const {
    std::vector<Row> out;
    for (auto& item : list(group)) {
        // Filled by position, so the order must follow Row's fields. The empty braces are
        // moveTargets, added below: a movable item in overflow gets shown, then hidden. An unset
        // drop target equals no key.
        Row row{item, subtitle(item), !isSorted(group), dropTarget.get() == item.key, {}, canResetIcon(item)};
        if (c_.menuBar.visibility.canMove(item))
            for (Group g : kGroups)
                if (g != group) row.moveTargets.push_back(g);
        out.push_back(std::move(row));
    }
    return out;
}

std::string MenuBarSettingsModel::endZoneText(Group group) const {
    const std::string name = title(group);
    // Emptiness is tested first and so decides the text in sorted groups too. In menu bar order
    // the bottom row is the leftmost item, which is why the zone below it means the left end.
    if (c_.menuBar.visibility.itemsIn(group).empty())
        return "Nothing here. Drop an app to move it to " + name + ".";
    if (isSorted(group)) return "Drop here to move an app to " + name;
    return "Drop here for the left end";
}

bool MenuBarSettingsModel::dropOnRow(const std::optional<std::string>& text, const Item& target,
                                     Group group) {
    if (!text) return false;
    auto& v = c_.menuBar.visibility;
    // A sorted list has no positions to drop on, so an item already in this group is refused. One
    // from another group goes on to move(), as does a key found in no item.
    if (isSorted(group)) {
        const auto& items = v.items.get();
        auto dragged =
            std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.key == *text; });
        if (dragged != items.end() && v.group(dragged->bundleIdentifier) == group) return false;
    }
    v.move(*text, target);
    return true;
}

bool MenuBarSettingsModel::dropOnEnd(const std::optional<std::string>& text, Group group) {
    // True means that the text was handed on, not that an item moved.
    if (!text) return false;
    c_.menuBar.visibility.moveToEnd(*text, group);
    return true;
}

void MenuBarSettingsModel::hoverRow(const std::string& key, bool entered) {
    if (entered)
        dropTarget.set(key);
    else if (dropTarget.get() == key)
        dropTarget.set(std::nullopt);
}

void MenuBarSettingsModel::hoverEnd(Group group, bool entered) {
    if (entered)
        endTarget.set(group);
    else if (endTarget.get() == group)
        endTarget.set(std::nullopt);
}

std::string MenuBarSettingsModel::resetMessage(const Item& item) {
    return "Reset " + item.name + "\u2019s menu bar icon?";
}

std::string MenuBarSettingsModel::resetInformative(const Item& item, Group group) {
    return item.name + " quits and opens again, with its icon allowed in the menu bar, so macOS shows it. " +
           "It then goes back to " + title(group) +
           ". Use this when an icon is missing even though its group is showing.";
}

void MenuBarSettingsModel::pageAppeared() {
    // A second registration would overwrite launches_, and the first observer could then no longer
    // be removed.
    if (shown_) return;
    shown_ = true;
    auto& ctx = c_.menuBar.context;
    grantedChanges_ = c_.menuBar.access.granted.observe(life_.guard([this] { visibility().refresh(); }));
    launches_ = ctx.workspace.observe(
        platform::Workspace::Notice::didLaunch, life_.guard([this](const platform::RunningApplication&) {
            // This timer is not cancelled when the page goes away, so one refresh may still follow
            // pageDisappeared().
            c_.menuBar.context.mainLoop.after(kLaunchRefreshDelay,
                                              life_.guard([this] { visibility().refresh(); }));
        }));
    // The observers report only changes from now on; this call catches up with what happened while
    // the page was hidden.
    visibility().refresh();
}

void MenuBarSettingsModel::pageDisappeared() {
    // The destructor calls this too, so a call without a matching pageAppeared() must do nothing.
    if (!shown_) return;
    shown_ = false;
    grantedChanges_ = {};
    c_.menuBar.context.workspace.removeObserver(launches_);
    launches_ = 0;
}

} // namespace pierwick
