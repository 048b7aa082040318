/*
 * Composes the short menu from the present state of the updater, the accessibility monitor and the
 * preferences. build() makes a fresh list on each call, with the items that call for attention
 * first and the fixed ones after them. The actions reach the shared models by reference, so those
 * must outlive the items. The list is a snapshot and must be built again to show a change.
 */
#include "MenuItems.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/updates/Updater.h"

namespace pierwick {

namespace {

// A default Item is already a separator.
MenuItems::Item separator() {
    return {};
}

MenuItems::Item action(std::string title, std::function<void()> run, std::string symbol = {}) {
    MenuItems::Item item;
    item.kind = MenuItems::Kind::action;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.action = std::move(run);
    return item;
}

// An on/off item: checked while the setting is true; choosing it reads the setting again and
// stores the opposite.
MenuItems::Item toggle(std::string title, StoredSetting<bool>& setting) {
    MenuItems::Item item;
    item.kind = MenuItems::Kind::toggle;
    item.title = std::move(title);
    item.checked = setting.get();
    item.action = [&setting] { setting.set(!setting.get()); };
    return item;
}

} // namespace

std::vector<MenuItems::Item> MenuItems::build() const {
    std::vector<Item> items;
    Updater& updater = c_.updater;

    // The separator is added only together with the update item, so the menu doesn't open with a
    // bare line when no version is known.
    if (const auto& version = updater.availableVersion()) {
        items.push_back(action(
            "Update to Pierwick " + *version + "…", [&updater] { updater.checkForUpdates(); },
            "arrow.down.circle"));
        items.push_back(separator());
    }

    if (!c_.accessibility.isTrusted()) {
        AccessibilityMonitor& monitor = c_.accessibility;
        items.push_back(action(
            kAllowTitle, [&monitor] { monitor.requestAccess(); }, "exclamationmark.triangle.fill"));
        Item note;
        note.kind = Kind::note;
        note.title = kNeededTitle;
        note.enabled = false;
        items.push_back(std::move(note));
        items.push_back(separator());
    }

    Preferences& p = c_.preferences;
    items.push_back(toggle("Dock Previews", p.previewsEnabled));
    items.push_back(toggle("Window Snapping", p.snappingEnabled));
    items.push_back(toggle("Modifier Drag", p.modifierDragEnabled));
    items.push_back(toggle("Dock Actions", p.dockActionsEnabled));
    items.push_back(toggle("Hide Menu Bar Items", p.menuBarHiderEnabled));
    items.push_back(separator());

    // The context's callback is copied into the item, so choosing it doesn't need this MenuItems
    // to be still alive.
    Item settings = action("Settings…", c_.openSettings);
    settings.keyEquivalent = ",";
    items.push_back(std::move(settings));

    Item check = action("Check for Updates…", [&updater] { updater.checkForUpdates(); });
    // While no check can start, the item stays in its place and is only disabled.
    check.enabled = updater.canCheckForUpdates();
    items.push_back(std::move(check));
    items.push_back(separator());

    Item quit = action("Quit Pierwick", c_.quit);
    quit.keyEquivalent = "q";
    items.push_back(std::move(quit));
    return items;
}

} // namespace pierwick
