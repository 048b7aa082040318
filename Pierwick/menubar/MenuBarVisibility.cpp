/*
 * Decides which apps may show menu bar items, by editing the switches in Control Center's stored
 * list and the weights kept by the layout. The groups and the saved order live in the defaults;
 * refresh() reads switches and items into observable state. applySwitches() derives the wanted
 * switches from groups and reveal level, and writeSwitches() stores them with a backup, a
 * read-back and a rollback. heldOff marks the switches turned off here, to tell them from those
 * turned off elsewhere. Methods that refresh repeatedly take a scan hold first, so that one
 * presence scan follows.
 */
#include "MenuBarVisibility.h"

#include "MenuBarBackups.h"
#include "Platform/PropertyList.h"

#include <algorithm>

namespace pierwick {

using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

namespace {

using Container = MenuBarAccess::Container;

std::set<std::string> loadSet(UserDefaults& defaults, const char* key) {
    auto list = defaults.stringArrayForKey(key);
    return list ? std::set<std::string>(list->begin(), list->end()) : std::set<std::string>{};
}

// "isAllowed" as a number's boolean; on when absent or not a number.
bool isAllowed(const ValueDict& entry) {
    auto it = entry.find("isAllowed");
    if (it == entry.end()) return true;
    if (auto b = it->second.asBool()) return *b;
    if (auto n = it->second.asNumber()) return *n != 0;
    return true;
}

// The bundle identifier of an entry of Control Center's list, through its "location".
std::optional<std::string> entryIdentifier(const ValueDict& entry) {
    auto location = entry.find("location");
    return MenuBarVisibility::bundleIdentifier(location == entry.end() ? nullptr : &location->second);
}

// Unlike isAllowed(), this has no default: a missing or non-numeric value gives nullopt, which
// equals neither true nor false when a write is verified.
std::optional<bool> numericBool(const Value* v) {
    if (!v) return std::nullopt;
    if (auto b = v->asBool()) return *b;
    if (auto n = v->asNumber()) return *n != 0;
    return std::nullopt;
}

// ["a", "b"] as a bracketed list of quoted texts.
std::string quotedList(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", \"" : "\"") + texts[i] + "\"";
    return out + "]";
}

std::vector<std::string> keysOf(const std::vector<MenuBarLayout::Item>& items) {
    std::vector<std::string> keys;
    for (auto& item : items)
        keys.push_back(item.key);
    return keys;
}

} // namespace

std::string MenuBarVisibility::errorDescription(VisibilityError error) {
    switch (error) {
    case VisibilityError::noAccess:
        return "Grant access to Control Center's folder in Settings \u2192 Menu Bar first.";
    case VisibilityError::unreadable:
        return "Couldn't read macOS's menu bar settings.";
    case VisibilityError::writeFailed:
        return "macOS didn't accept the change, so nothing was changed.";
    }
    return {};
}

std::string MenuBarVisibility::describe(const WriteFailure& failure) {
    if (auto e = std::get_if<VisibilityError>(&failure)) return errorDescription(*e);
    return std::get<std::string>(failure);
}

MenuBarVisibility::MenuBarVisibility(MenuBarContext& context, MenuBarAccess& access, MenuBarLayout& layout,
                                     PresenceScan presenceScan)
    : c_(context), access_(access), layout_(layout), presenceScan_(std::move(presenceScan)),
      log_(context.log, "menubar-visibility") {
    // Loaded silently, since the values come from the defaults and are not a change.
    overflowApps_.setSilently(loadSet(c_.defaults, kOverflowAppsKey));
    hiddenApps_.setSilently(loadSet(c_.defaults, kHiddenAppsKey));
    heldOff.setSilently(loadSet(c_.defaults, kHeldOffKey));
    c_.defaults.remove("menuBarManagedApps");
}

void MenuBarVisibility::storeSet(const char* key, const std::set<std::string>& set) {
    ValueArray list(set.begin(), set.end()); // std::set keeps them sorted ascending
    c_.defaults.set(key, Value(std::move(list)));
}

void MenuBarVisibility::setOverflowApps(std::set<std::string> apps) {
    storeSet(kOverflowAppsKey, apps);
    overflowApps_.set(std::move(apps));
}

void MenuBarVisibility::setHiddenApps(std::set<std::string> apps) {
    storeSet(kHiddenAppsKey, apps);
    hiddenApps_.set(std::move(apps));
}

MenuBarVisibility::Group MenuBarVisibility::ownIconGroup() const {
    // The value is not used. The setting itself lives in the defaults, and setOwnIconGroup() flips
    // this flag to signal that it changed.
    ownIconGroupChanged.get();
    if (auto text = c_.defaults.stringForKey(kOwnIconGroupKey))
        if (auto group = fromRaw<Group>(*text)) return *group;
    // Reached when the text key is absent or holds no known group.
    return c_.defaults.boolForKey(kOwnIconInOverflowKey) ? Group::overflow : Group::shown;
}

void MenuBarVisibility::setOwnIconGroup(Group group) {
    c_.defaults.set(kOwnIconGroupKey, Value(std::string(rawValue(group))));
    // The boolean is just a fallback for the text key, so it is removed once a group has been
    // stored.
    c_.defaults.remove(kOwnIconInOverflowKey);
    ownIconGroupChanged.set(!ownIconGroupChanged.get());
}

bool MenuBarVisibility::ownIconShown() const {
    // Without the hider's arrow (switched off, or not supported here) nothing could bring it back.
    if (!c_.hiderEnabled() || !isSupported()) return true;
    switch (ownIconGroup()) {
    case Group::shown:
        return true;
    case Group::overflow:
        return reveal.get() != Reveal::none;
    case Group::hidden:
        return reveal.get() == Reveal::all;
    }
    return true;
}

bool MenuBarVisibility::canManageMenuBar() {
    return access_.url(Container::controlCenter).has_value() && layout_.isAvailable();
}

// The tests run in order of precedence: this app's own setting, then the hidden and overflow sets,
// then a switch that was turned off elsewhere. Such an app is reported as hidden although
// hiddenApps() doesn't contain it. Items without an identifier, such as Control Center's modules,
// count as shown.
MenuBarVisibility::Group MenuBarVisibility::group(const std::optional<std::string>& bundleIdentifier) const {
    if (!bundleIdentifier) return Group::shown;
    if (*bundleIdentifier == layout_.ownBundleIdentifier()) return ownIconGroup();
    if (hiddenApps().count(*bundleIdentifier)) return Group::hidden;
    if (overflowApps().count(*bundleIdentifier)) return Group::overflow;
    if (isOffInSystemSettings(*bundleIdentifier)) return Group::hidden;
    return Group::shown;
}

bool MenuBarVisibility::isOffInSystemSettings(const std::string& id) const {
    auto& s = switches.get();
    auto it = s.find(id);
    // A switch that reads off counts as someone else's choice only if this model neither recorded
    // turning it off nor has the app in a group.
    return it != s.end() && !it->second && !heldOff.get().count(id) && !overflowApps().count(id) &&
           !hiddenApps().count(id);
}

bool MenuBarVisibility::isListed(const MenuBarLayout::Item& item) const {
    if (item.key.rfind("module:", 0) == 0) return true;
    if (isOwnApp(item)) return true;
    if (!item.bundleIdentifier) return true;
    const auto& id = *item.bundleIdentifier;
    if (overflowApps().count(id) || hiddenApps().count(id)) return true;
    const auto& p = present.get();
    // Until the first scan reports, present has no value and the item is listed. After that, an
    // app without a visible item is left out, unless its switch is off: a switched-off app shows
    // nothing, so the scan could not have found it.
    if (!p || p->count(id)) return true;
    auto it = switches.get().find(id);
    return it != switches.get().end() && !it->second;
}

std::vector<MenuBarLayout::Item> MenuBarVisibility::itemsIn(Group g) const {
    std::vector<MenuBarLayout::Item> out;
    for (auto& item : items.get())
        if (isListed(item) && group(item.bundleIdentifier) == g) out.push_back(item);
    return out;
}

bool MenuBarVisibility::isTracked(const std::string& id) const {
    return switches.get().count(id) > 0;
}

bool MenuBarVisibility::canMove(const MenuBarLayout::Item& item) const {
    if (isOwnApp(item)) return true;
    if (!item.bundleIdentifier) return false;
    return isTracked(*item.bundleIdentifier);
}

// MARK: Control Center's switches

std::variant<ValueArray, MenuBarVisibility::VisibilityError> MenuBarVisibility::readTrackedApplications() {
    auto domain = access_.domain(Container::controlCenter);
    if (!domain) return VisibilityError::noAccess;
    auto data = readTrackedApplicationsData();
    if (!data) return VisibilityError::unreadable;
    // The value in the domain is a block of data that itself holds an encoded property list, so it
    // has to be decoded once more to reach the array.
    auto root = platform::PropertyList::decode(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!root || !root->asArray()) return VisibilityError::unreadable;
    return *root->asArray();
}

// Returns the bytes as they are stored. writeSwitches() uses them for the backup and to put the
// list back unchanged if a write doesn't verify.
std::optional<platform::Bytes> MenuBarVisibility::readTrackedApplicationsData() {
    auto domain = access_.domain(Container::controlCenter);
    if (!domain) return std::nullopt;
    domain->synchronize();
    auto value = domain->copy(kTrackedApplicationsKey);
    if (!value || !value->asData()) return std::nullopt;
    return *value->asData();
}

std::optional<std::string> MenuBarVisibility::bundleIdentifier(const Value* location) {
    if (!location) return std::nullopt;
    // Expects a location shaped like {bundle: {_0: "com.example.app"}}. An entry of any other
    // shape has no identifier, so it is neither listed as a switch nor changed by a request.
    const Value* bundle = location->find("bundle");
    const Value* id = bundle ? bundle->find("_0") : nullptr;
    if (!id || !id->asString()) return std::nullopt;
    return *id->asString();
}

std::optional<std::string> MenuBarVisibility::writeBackup(const platform::Bytes& data) {
    return MenuBarBackups::write(c_.files, c_.backupFolder, "trackedApplications-", ".bplist",
                                 c_.mainLoop.nowWall(), std::string(data.begin(), data.end()));
}

void MenuBarVisibility::recordHeldOff(const std::set<std::string>& ids, bool held) {
    // Works on a copy, stores it, then publishes it, so observers are told about a set that is
    // already in the defaults.
    auto next = heldOff.get();
    for (auto& id : ids) {
        if (held)
            next.insert(id);
        else
            next.erase(id);
    }
    storeSet(kHeldOffKey, next);
    heldOff.set(std::move(next));
}

std::optional<MenuBarVisibility::WriteFailure>
MenuBarVisibility::writeSwitches(const std::map<std::string, bool>& wanted) {
    // Runs in a fixed order: read and edit the list, back up the stored bytes, record the switches
    // about to go off, write, read back, and roll back on a mismatch. Returns nullopt on success.
    // Up to the recording step an error leaves both the list and heldOff untouched.
    auto domain = access_.domain(Container::controlCenter);
    if (!domain) return VisibilityError::noAccess;
    auto read = readTrackedApplications();
    if (auto e = std::get_if<VisibilityError>(&read)) return *e;
    ValueArray entries = std::get<ValueArray>(std::move(read));
    std::set<std::string> switchedOff; // the apps this write turns off, among those it has an entry for
    // The dictionaries sit at the odd indexes, so a list of six elements is visited at 1, 3 and 5.
    // The elements between them are written back as they were read.
    for (size_t i = 1; i < entries.size(); i += 2) {
        const ValueDict* entry = entries[i].asDictionary();
        if (!entry) continue;
        ValueDict changed = *entry;
        auto id = entryIdentifier(*entry);
        auto it = id ? wanted.find(*id) : wanted.end();
        if (it != wanted.end() && !it->second) switchedOff.insert(*id);
        // Each dictionary ends up with an explicit value. An entry that wasn't asked about keeps
        // its effective state, so one without "isAllowed" gets true; its other fields are copied
        // along.
        changed["isAllowed"] = Value(it != wanted.end() ? it->second : isAllowed(*entry));
        entries[i] = Value(std::move(changed));
    }
    auto raw = readTrackedApplicationsData();
    if (!raw) return VisibilityError::unreadable;
    if (auto error = writeBackup(*raw)) return *error;
    const std::string encoded = platform::PropertyList::encodeBinary(Value(entries));

    // Recorded before the write, so that a switch turned off is never left unrecorded (a quit right
    // after the write), and taken back when the write does not hold.
    std::set<std::string> recorded;
    // Collects just the marks this write adds. If heldOff is {a} and the write turns off a and b,
    // recorded is {b}, so taking it back after a failure leaves the earlier mark on a.
    for (auto& id : switchedOff)
        if (!heldOff.get().count(id)) recorded.insert(id);
    recordHeldOff(recorded, true);
    if (!domain->set(kTrackedApplicationsKey, Value(platform::Bytes(encoded.begin(), encoded.end()))) ||
        !domain->synchronize()) {
        // Whatever macOS kept stays; only what reads back off remains recorded.
        std::set<std::string> notWritten = recorded;
        auto now = readTrackedApplications();
        if (auto list = std::get_if<ValueArray>(&now))
            for (size_t i = 1; i < list->size(); i += 2)
                if (const ValueDict* entry = (*list)[i].asDictionary()) {
                    auto id = entryIdentifier(*entry);
                    // This app does read as off, so its mark has to stay, or the switch would
                    // later pass for someone else's choice.
                    if (id && !isAllowed(*entry)) notWritten.erase(*id);
                }
        recordHeldOff(notWritten, false);
        return VisibilityError::writeFailed;
    }

    auto reread = readTrackedApplications();
    ValueArray again =
        std::holds_alternative<ValueArray>(reread) ? std::get<ValueArray>(reread) : ValueArray{};
    // The number of elements must match, and each requested app with an entry must read back with
    // the wanted value. Other entries aren't compared, so a change made to them in the meantime
    // doesn't cause a rollback.
    bool verified = again.size() == entries.size();
    for (size_t i = 1; verified && i < again.size(); i += 2) {
        const ValueDict* entry = again[i].asDictionary();
        if (!entry) continue;
        auto id = entryIdentifier(*entry);
        auto it = id ? wanted.find(*id) : wanted.end();
        if (it == wanted.end()) continue;
        auto allowed = entry->find("isAllowed");
        verified = allowed != entry->end() && numericBool(&allowed->second) == it->second;
    }
    if (!verified) {
        // Puts back the stored bytes from before the write, then removes the marks added for it,
        // so list and marks agree again.
        domain->set(kTrackedApplicationsKey, Value(*raw));
        domain->synchronize();
        recordHeldOff(recorded, false);
        log_.error("write didn't verify (%{public}ld entries, expected %{public}ld); restored the backup",
                   {std::to_string(again.size()), std::to_string(entries.size())});
        return VisibilityError::writeFailed;
    }
    // Marks for apps turned on are cleared only now that the write has been verified. Cleared
    // earlier, a failed write would leave a switch off with no mark to bring it back by.
    std::set<std::string> switchedOn;
    std::vector<std::string> pairs;
    for (auto& [id, on] : wanted) {
        if (on) switchedOn.insert(id);
        pairs.push_back(id + "=" + (on ? "on" : "off"));
    }
    recordHeldOff(switchedOn, false);
    log_.notice("switches: %{public}s", {quotedList(pairs)});
    return std::nullopt;
}

// MARK: Refresh, switches and reveal

void MenuBarVisibility::refresh() {
    // Stays empty when the list can't be read, so the model then shows no tracked apps rather than
    // outdated ones.
    std::map<std::string, bool> next;
    auto read = readTrackedApplications();
    if (auto entries = std::get_if<ValueArray>(&read)) {
        for (size_t i = 1; i < entries->size(); i += 2) {
            const ValueDict* entry = (*entries)[i].asDictionary();
            if (!entry) continue;
            auto id = entryIdentifier(*entry);
            if (id) next[*id] = isAllowed(*entry);
        }
    }
    switches.set(next);
    // The tracked identifiers go to the layout so that it also returns items of apps that aren't
    // running. That is why the switches are read before the items.
    std::set<std::string> tracked;
    for (auto& [id, on] : next)
        tracked.insert(id);
    items.set(layout_.items(tracked));

    // While a hold exists, the wish for a scan is just noted; the last hold to go starts a single
    // scan for all the refreshes made in between.
    if (scanHolds_ > 0)
        scanWanted_ = true;
    else
        startPresenceScan();
    log_.notice("refresh: %{public}ld tracked apps, %{public}ld items",
                {std::to_string(next.size()), std::to_string(items.get().size())});
}

struct MenuBarVisibility::ScanHold {
    MenuBarVisibility& model;
    std::weak_ptr<char> alive;
    ~ScanHold() {
        // The order of the tests matters. If the model is gone, its counter must not be touched;
        // otherwise the counter goes down for each hold. With two holds, the first release takes
        // it from 2 to 1 and returns, and the second reaches 0 and starts the scan if one was
        // wanted.
        if (alive.expired() || --model.scanHolds_ > 0 || !model.scanWanted_) return;
        model.scanWanted_ = false;
        model.startPresenceScan();
    }
};

std::shared_ptr<MenuBarVisibility::ScanHold> MenuBarVisibility::holdScans() {
    // The hold is shared so that delayed callbacks can carry a copy; it ends when the last copy is
    // destroyed, which may be well after the method that took it has returned.
    ++scanHolds_;
    return std::shared_ptr<ScanHold>(new ScanHold{*this, life_.weak()});
}

void MenuBarVisibility::startPresenceScan() {
    // Numbers the scans so that only the newest may report: if scan 4 starts while 3 is still
    // running, the answer of 3 is dropped when it arrives.
    const auto generation = ++presenceGeneration_;
    if (presenceScan_) {
        presenceScan_(life_.guard([this, generation](std::set<std::string> found) {
            if (generation != presenceGeneration_) return; // a later refresh started its own scan
            std::vector<std::string> off;
            for (auto& [id, on] : switches.get())
                if (!on) off.push_back(id);
            log_.notice("present: %{public}s; off: %{public}s",
                        {quotedList({found.begin(), found.end()}), quotedList(off)});
            present.set(std::move(found));
        }));
    }
}

// Computes a wanted state for each tracked app and writes those that differ from the current one.
// Returns the error text, or nullopt when the write succeeded or nothing had to change.
std::optional<std::string> MenuBarVisibility::applySwitches() {
    auto hold = holdScans();
    refresh();
    const Reveal r = reveal.get();
    std::map<std::string, bool> changes;
    for (auto& [id, current] : switches.get()) {
        // Left empty, it means hands off. Being let through beats the group, so such an app is on
        // whatever the reveal level. With Reveal::overflow, overflow apps go on and hidden apps
        // off. An app in neither set that is still marked as held off is turned back on, while one
        // that was switched off elsewhere stays as it is.
        std::optional<bool> want;
        if (isLetThrough(id))
            want = true;
        else if (overflowApps().count(id))
            want = r != Reveal::none;
        else if (hiddenApps().count(id))
            want = r == Reveal::all;
        else if (heldOff.get().count(id))
            want = true;
        if (want && *want != current) changes[id] = *want;
    }
    // Leaves lastError alone, which is why restoreAll() clears it separately.
    if (changes.empty()) return std::nullopt;
    std::optional<std::string> failed;
    if (auto failure = writeSwitches(changes)) failed = describe(*failure);
    lastError.set(failed);
    // Reads the list again, so the published switches are what is stored now and not what was
    // requested, even after a failure.
    refresh();
    return failed;
}

void MenuBarVisibility::setReveal(Reveal value) {
    // One presence scan for the click, once the order has been put back for the last time.
    auto hold = holdScans();
    // Set first, because applySwitches() reads the level from here.
    reveal.set(value);
    applySwitches();
    if (value == Reveal::none) return;
    // Items that have just been switched on may take a moment to appear, so the order is put back
    // twice. Both callbacks carry the hold, which delays the presence scan until the second has
    // run. If the items were hidden again in the meantime, the restore is skipped.
    for (double delay : {0.6, 1.6})
        c_.mainLoop.after(delay, life_.guard([this, hold] {
            if (reveal.get() != Reveal::none) restoreSavedOrder();
        }));
}

std::optional<std::string> MenuBarVisibility::restoreAll() {
    // Both sets have to be empty before applySwitches() runs: apps marked in heldOff then fall
    // through to its last case and are turned on. Apps switched off elsewhere carry no mark and
    // stay off.
    setOverflowApps({});
    setHiddenApps({});
    setOwnIconGroup(Group::shown);
    auto failed = applySwitches();
    // Nothing left to write is a success too: a message from an earlier failure no longer holds.
    if (!failed) lastError.set(std::nullopt);
    return failed;
}

// MARK: Order and moves

bool MenuBarVisibility::managementAllowed() {
    return c_.hiderEnabled() && isSupported() && canManageMenuBar();
}

std::vector<std::string> MenuBarVisibility::keysIn(Group g) const {
    return keysOf(itemsIn(g));
}

// Merges into the new order the keys that were saved before but are missing from it, such as those
// of apps that aren't listed now. Each goes right after its nearest former left neighbour that is
// still on the same side of the toggle T. From [h, x, T, s] and the new [h, T, s] this gives [h,
// x, T, s].
std::vector<std::string> MenuBarVisibility::keepingPlaces(const std::vector<std::string>& previous,
                                                          std::vector<std::string> order,
                                                          const std::string& toggleKey) {
    const auto previousToggle = std::find(previous.begin(), previous.end(), toggleKey);
    // -1 left of the toggle key, 1 right of it (or the key itself), 0 when there is no toggle key.
    auto side = [&](const std::vector<std::string>& keys, auto at, auto toggle) {
        if (toggle == keys.end()) return 0;
        return at < toggle ? -1 : 1;
    };
    std::set<std::string> placed(order.begin(), order.end());
    for (size_t i = 0; i < previous.size(); ++i) {
        // Skips keys the new order already has, and repeats within the previous one.
        if (!placed.insert(previous[i]).second) continue;
        const int wanted = side(previous, previous.begin() + i, previousToggle);
        // Used when no neighbour fits. If h moved across, so that the new order is [T, h, s], it
        // is refused as an anchor for x, and x goes to the front: [x, T, h, s]. That keeps x left
        // of the toggle.
        auto at = order.begin();
        for (size_t j = i; j-- > 0;) {
            auto anchor = std::find(order.begin(), order.end(), previous[j]);
            if (anchor == order.end()) continue;
            // An anchor that moved to the toggle's other side would take this key across with it.
            if (wanted && side(order, anchor, std::find(order.begin(), order.end(), toggleKey)) != wanted)
                continue;
            at = anchor + 1;
            break;
        }
        order.insert(at, previous[i]);
    }
    return order;
}

void MenuBarVisibility::applyOrder(const std::vector<std::string>& shown,
                                   const std::vector<std::string>& overflow,
                                   const std::vector<std::string>& hidden) {
    auto hold = holdScans();
    // The saved order reads from left to right as the bar does: hidden, overflow, the toggle,
    // shown.
    std::vector<std::string> order(hidden.begin(), hidden.end());
    order.insert(order.end(), overflow.begin(), overflow.end());
    order.push_back(layout_.toggleKey());
    order.insert(order.end(), shown.begin(), shown.end());
    order = keepingPlaces(c_.defaults.stringArrayForKey(kOrderKey).value_or(std::vector<std::string>{}),
                          std::move(order), layout_.toggleKey());
    // Saved before the layout is written, and kept even if that write fails, so a later
    // restoreSavedOrder() can try the same order again.
    c_.defaults.set(kOrderKey, Value(ValueArray(order.begin(), order.end())));
    if (!layout_.write(shown, overflow, hidden)) lastError.set(std::string(kOrderNotTaken));
    // Looks again after 0.4 seconds, in case the stored positions were changed shortly after the
    // write. The callback carries the hold, so the scan waits for this refresh as well.
    c_.mainLoop.after(0.4, life_.guard([this, hold] { refresh(); }));
    refresh();
}

void MenuBarVisibility::restoreSavedOrder() {
    if (!managementAllowed()) return;
    auto saved = c_.defaults.stringArrayForKey(kOrderKey);
    if (!saved || saved->empty()) return;
    auto hold = holdScans();
    // Brings items and switches up to date first, since orderedKeys() works from them and an app
    // may have added items since the last refresh.
    refresh();
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < saved->size(); ++i)
        index.emplace((*saved)[i], i);
    if (!layout_.write(orderedKeys(Group::shown, true, index), orderedKeys(Group::overflow, false, index),
                       orderedKeys(Group::hidden, false, index)))
        lastError.set(std::string(kOrderNotTaken));
    refresh();
}

// Returns the group's keys in saved order, with keys that were never saved at one end. With a
// saved before b, the items b, n, a give [n, a, b] when unknownFirst is set and [a, b, n]
// otherwise. Unlike keysIn(), it doesn't leave out unlisted items, so apps without a visible item
// get their weights too.
std::vector<std::string> MenuBarVisibility::orderedKeys(Group g, bool unknownFirst,
                                                        const std::map<std::string, size_t>& order) const {
    std::vector<std::pair<size_t, std::string>> saved;
    std::vector<std::string> unsaved;
    for (auto& item : items.get()) {
        if (group(item.bundleIdentifier) != g) continue;
        if (auto it = order.find(item.key); it != order.end())
            saved.emplace_back(it->second, item.key);
        else
            unsaved.push_back(item.key);
    }
    std::stable_sort(saved.begin(), saved.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> keys;
    if (unknownFirst) keys = unsaved;
    for (auto& [i, key] : saved)
        keys.push_back(key);
    if (!unknownFirst) keys.insert(keys.end(), unsaved.begin(), unsaved.end());
    return keys;
}

void MenuBarVisibility::move(const MenuBarLayout::Item& item, Group target) {
    if (!item.bundleIdentifier) return;
    auto hold = holdScans();
    const std::string id = *item.bundleIdentifier;
    if (isOwnApp(item)) {
        setOwnIconGroup(target);
        // Indexed by the value of Group, so this depends on shown, overflow and hidden being 0, 1
        // and 2 in that order.
        std::vector<std::string> lists[3];
        for (auto& other : items.get())
            if (other.bundleIdentifier != item.bundleIdentifier)
                lists[static_cast<int>(group(other.bundleIdentifier))].push_back(other.key);
        auto& list = lists[static_cast<int>(target)];
        // A new item in the shown group goes to its left end, right beside the toggle; in the
        // other groups it goes to the right end.
        if (target == Group::shown)
            list.insert(list.begin(), item.key);
        else
            list.push_back(item.key);
        applyOrder(lists[0], lists[1], lists[2]);
        return;
    }
    // An app without an entry in Control Center's list has no switch to turn, so it can't change
    // groups.
    if (!isTracked(id)) return;
    auto overflow = overflowApps(), hidden = hiddenApps();
    // Removed from both sets before being added to one, which keeps the sets disjoint. group() and
    // applySwitches() check them in different orders and would disagree about an app found in
    // both.
    overflow.erase(id);
    hidden.erase(id);
    setOverflowApps(overflow);
    setHiddenApps(hidden);
    if (target == Group::overflow) overflow.insert(id), setOverflowApps(overflow);
    if (target == Group::hidden) hidden.insert(id), setHiddenApps(hidden);
    // Comes before the order is built, because it refreshes the items and switches that the lists
    // below are made from.
    applySwitches();
    std::vector<std::string> moved;
    // The switch belongs to the app and not to a single item, so all of the app's items move
    // together and keep their order among themselves.
    for (auto& other : items.get())
        if (other.bundleIdentifier == item.bundleIdentifier) moved.push_back(other.key);
    std::vector<std::string> lists[3];
    for (Group g : {Group::shown, Group::overflow, Group::hidden})
        for (auto& key : keysIn(g))
            if (std::find(moved.begin(), moved.end(), key) == moved.end())
                lists[static_cast<int>(g)].push_back(key);
    auto& list = lists[static_cast<int>(target)];
    list.insert(target == Group::shown ? list.begin() : list.end(), moved.begin(), moved.end());
    applyOrder(lists[0], lists[1], lists[2]);
}

void MenuBarVisibility::applyOrderAround(Group g, const std::vector<std::string>& keys) {
    if (g == Group::shown)
        applyOrder(keys, keysIn(Group::overflow), keysIn(Group::hidden));
    else
        applyOrder(keysIn(Group::shown), keys, keysIn(Group::hidden));
}

// Returns true when the caller still has to reorder within the group. A drop from another group is
// carried out here by move(), and an unknown key is ignored; both return false.
bool MenuBarVisibility::reordersWithin(const std::string& draggedKey, Group g) {
    // A copy on purpose: move() refreshes items while it is still using the dragged item, which
    // would otherwise refer to a replaced list.
    auto all = items.get();
    auto dragged = std::find_if(all.begin(), all.end(), [&](auto& i) { return i.key == draggedKey; });
    if (dragged == all.end()) return false;
    if (group(dragged->bundleIdentifier) != g) {
        // Dropped into another group: a move to that group, placed by its rule.
        if (canMove(*dragged)) move(*dragged, g);
        return false;
    }
    return g != Group::hidden; // the hidden group keeps no order of its own
}

void MenuBarVisibility::move(const std::string& draggedKey, const MenuBarLayout::Item& target) {
    if (draggedKey == target.key) return;
    const Group targetGroup = group(target.bundleIdentifier);
    if (!reordersWithin(draggedKey, targetGroup)) return;
    auto keys = keysIn(targetGroup);
    std::erase(keys, draggedKey);
    auto at = std::find(keys.begin(), keys.end(), target.key);
    // Dropping places the key just right of the target. In [a, b, c], a dropped on c gives [b, c,
    // a], and c dropped on a gives [a, c, b]. A target that isn't listed puts the key at the right
    // end.
    keys.insert(at == keys.end() ? keys.end() : at + 1, draggedKey);
    applyOrderAround(targetGroup, keys);
}

void MenuBarVisibility::moveToEnd(const std::string& draggedKey, Group g) {
    if (!reordersWithin(draggedKey, g)) return;
    auto keys = keysIn(g);
    std::erase(keys, draggedKey);
    // Keys run from left to right, so the front of the list is the group's left end.
    keys.insert(keys.begin(), draggedKey);
    applyOrderAround(g, keys);
}

// MARK: Launches and icon resets

void MenuBarVisibility::appLaunching(const std::string& id) {
    if (!managementAllowed()) return;
    if (!overflowApps().count(id) && !hiddenApps().count(id)) return;
    // The hider reports a launch both before and after it happens. While the first report's window
    // is open the second is ignored, so it neither extends the window nor adds a hold that needs
    // its own release.
    if (launching_.count(id)) return;
    holdLaunching(id);
    applySwitches();
    c_.mainLoop.after(kLaunchWindow, life_.guard([this, id] {
        auto hold = holdScans();
        // The release has to come before applySwitches(), or the app would still be let through
        // and not return to its group's state. The order is restored last, once the switches are
        // set.
        releaseLaunching(id);
        applySwitches();
        restoreSavedOrder();
    }));
}

void MenuBarVisibility::holdLaunching(const std::string& id) {
    // Counted, because an icon reset can begin while a launch window for the same app is open. The
    // count is then 2, and the first release leaves 1, so the app stays let through until both
    // have ended.
    ++launching_[id];
}

void MenuBarVisibility::releaseLaunching(const std::string& id) {
    auto it = launching_.find(id);
    if (it != launching_.end() && --it->second == 0) launching_.erase(it);
}

void MenuBarVisibility::resetIcon(const MenuBarLayout::Item& item) {
    if (!item.bundleIdentifier) return;
    const std::string id = *item.bundleIdentifier;
    std::optional<platform::RunningApplication> app;
    for (auto& running : c_.workspace.runningApplications())
        if (running.bundleIdentifier == id) {
            app = running;
            break;
        }
    // Without a path the app couldn't be opened again, so this is checked before it is asked to
    // quit.
    if (!app || app->bundlePath.empty()) return;
    // Held before the app quits, so that its switch is already on when it starts again and adds
    // its items. finishReset() or the timeout in pollQuit() gives the hold back.
    holdLaunching(id);
    applySwitches();
    c_.workspace.terminate(app->pid);
    pollQuit(app->pid, id, app->bundlePath, item.name, 0);
}

void MenuBarVisibility::pollQuit(int pid, std::string id, std::string bundlePath, std::string name,
                                 int pass) {
    auto info = c_.workspace.application(pid);
    // A process the workspace no longer knows counts as having quit.
    const bool quit = !info || info->terminated;
    if (quit) {
        // Passes after the quit go by without waiting.
        c_.workspace.openApplication(bundlePath, false);
        // Gives the new process time to add its items before its group's switch state applies
        // again.
        c_.mainLoop.after(kSettle, life_.guard([this, id] { finishReset(id); }));
        return;
    }
    // The app is still running after the last pass, perhaps because it is asking about unsaved
    // work. The hold has to be released here too, or the app would stay let through. The message
    // is set after applySwitches(), which may itself overwrite lastError.
    if (pass >= kQuitPasses) {
        releaseLaunching(id);
        applySwitches();
        lastError.set(name + " didn't quit, so its icon couldn't be reset.");
        return;
    }
    c_.mainLoop.after(kQuitPass, life_.guard([=, this] { pollQuit(pid, id, bundlePath, name, pass + 1); }));
}

void MenuBarVisibility::finishReset(const std::string& id) {
    // Ends a reset in the same sequence as a launch window; the hold joins the refreshes of both
    // calls below into one scan.
    auto hold = holdScans();
    releaseLaunching(id);
    applySwitches();
    restoreSavedOrder();
}

} // namespace pierwick
