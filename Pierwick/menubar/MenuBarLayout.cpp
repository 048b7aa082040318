/*
 * Translates between the stored weights of menu bar items and the app's three groups. Reading
 * keeps the numeric entries, matches their keys to running or tracked applications and sorts them
 * from left to right. Writing numbers the groups from the right end, compares the result with what
 * is stored, and sends just the differences after a backup. Both directions go through
 * readPositions(), which write() also uses to verify its own result.
 */
#include "MenuBarLayout.h"

#include "MenuBarBackups.h"
#include "Platform/PropertyList.h"

#include <algorithm>

namespace pierwick {

using platform::Value;
using platform::ValueDict;

namespace {

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}
std::string lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The display name of an application's bundle: its name without a trailing ".app".
std::string withoutApp(std::string name) {
    if (name.ends_with(".app")) name.resize(name.size() - 4);
    return name;
}
// Installed for everyone, or in the user's own Applications folder.
bool inApplicationsFolder(const std::string& path, const std::string& home) {
    return startsWith(path, "/Applications/") || (!home.empty() && startsWith(path, home + "/Applications/"));
}

// No value, or one that isn't a dictionary, gives nullopt, which callers treat as unreadable; an
// empty dictionary is a valid, empty result. Entries that aren't numbers are skipped.
std::optional<MenuBarLayout::Positions> numericEntries(const std::optional<Value>& value) {
    if (!value || !value->asDictionary()) return std::nullopt;
    MenuBarLayout::Positions out;
    for (auto& [key, v] : *value->asDictionary())
        if (auto n = v.asNumber()) out[key] = *n;
    return out;
}

} // namespace

std::shared_ptr<const platform::Picture> MenuBarLayout::Item::icon(platform::Workspace& workspace) const {
    const bool module = startsWith(key, "module:");
    if (!module && !bundleIdentifier) return nullptr;
    auto path = workspace.applicationPath(module ? kControlCenterIdentifier : *bundleIdentifier);
    return path ? workspace.iconForFile(*path) : nullptr;
}

MenuBarLayout::MenuBarLayout(MenuBarContext& context, MenuBarAccess& access)
    : c_(context), access_(access), log_(context.log, "menubar-layout") {}

std::optional<MenuBarLayout::Positions> MenuBarLayout::readPositions() {
    auto domain = access_.domain(MenuBarAccess::Container::menuBar);
    if (!domain) return std::nullopt;
    domain->synchronize();
    return numericEntries(domain->copy(kPositionsKey));
}

// A copy in an Applications folder goes by its bundle identifier, one run from elsewhere by its
// executable's name. toggleKey() builds on this, so the same app has a different toggle key in
// each place. items() applies the same distinction to other apps.
std::string MenuBarLayout::ownIdentity() const {
    if (inApplicationsFolder(c_.bundle.bundlePath(), c_.files.homeDirectory())) {
        if (auto id = c_.bundle.bundleIdentifier(); id && !id->empty()) return *id;
        return "Pierwick";
    }
    auto executable = lastComponent(c_.bundle.executablePath());
    return executable.empty() ? "Pierwick" : executable;
}

std::string MenuBarLayout::moduleName(const std::string& key) {
    std::string name = startsWith(key, "module:") ? key.substr(7) : key;
    if (name == "WiFi") return "Wi-Fi";
    if (name == "BentoBox-0" || name == "BentoBox") return "Control Center";
    if (name == "AudioVideoModule") return "Audio & Video";
    if (name == "FaceTime") return "FaceTime";
    // Takes out each "-0", so "module:Sound-0" becomes "Sound". The Control Center names are
    // compared above, before this step would alter them. Each pass shortens the name, so the loop
    // ends.
    for (auto at = name.find("-0"); at != std::string::npos; at = name.find("-0"))
        name.erase(at, 2);
    return name;
}

std::vector<MenuBarLayout::Item> MenuBarLayout::items(const std::set<std::string>& present) {
    auto positions = readPositions();
    if (!positions) return {};
    std::map<std::string, std::string> idByExecutable, pathById, executableById;
    std::set<std::string> running;
    for (auto& app : c_.workspace.runningApplications()) {
        if (app.bundleIdentifier.empty()) continue;
        running.insert(app.bundleIdentifier);
        auto executable = lastComponent(app.executablePath);
        if (!executable.empty()) {
            // emplace keeps the first entry, so when two running apps share an executable name,
            // the name resolves to the one the workspace lists first.
            idByExecutable.emplace(executable, app.bundleIdentifier);
            executableById.emplace(app.bundleIdentifier, executable);
        }
        if (!app.bundlePath.empty()) pathById.emplace(app.bundleIdentifier, app.bundlePath);
    }
    auto anyKeyStartsWith = [&](const std::string& prefix) {
        return std::any_of(positions->begin(), positions->end(),
                           [&](auto& e) { return startsWith(e.first, prefix); });
    };
    const std::string toggle = toggleKey();
    const std::string home = c_.files.homeDirectory();
    std::vector<Item> out;
    for (auto& [key, weight] : *positions) {
        // Skips the hider's own toggle under any identity, not just the current one, so an entry
        // stored for a copy of this app at another location isn't offered as an item.
        if (key == toggle || key.ends_with("::PierwickHiderToggle") ||
            key.ends_with("::PierwickHiderDivider"))
            continue;
        if (startsWith(key, "module:")) {
            out.push_back({key, std::nullopt, moduleName(key), weight});
            continue;
        }
        if (!startsWith(key, "status:")) continue;
        // Both prefixes are seven characters long. "status:com.example.app::Item-0" leaves the
        // identity "com.example.app"; without a "::" the whole rest is the identity.
        std::string rest = key.substr(7);
        std::string identity = rest.substr(0, rest.find("::"));
        std::string bundleId;
        // The identity may be a bundle identifier or an executable name. A name can be resolved
        // only while its app runs, so entries that match neither way are left out.
        if (present.count(identity) || running.count(identity))
            bundleId = identity;
        else if (auto it = idByExecutable.find(identity); it != idByExecutable.end())
            bundleId = it->second;
        else
            continue;
        if (!present.count(bundleId) && !running.count(bundleId)) continue;
        // The running application's bundle, else where the system finds it installed.
        auto pathIt = pathById.find(bundleId);
        std::string path =
            pathIt != pathById.end() ? pathIt->second : c_.workspace.applicationPath(bundleId).value_or("");
        // One app can have entries under both identities, and only one kind should be listed. For
        // an installed or system app the bundle identifier wins: "status:Foo::Item-0" is skipped
        // when some key starts with "status:com.example.foo::". For an app running from another
        // place the executable name wins, and the entry under the identifier is skipped.
        if (inApplicationsFolder(path, home) || startsWith(path, "/System/")) {
            if (identity != bundleId && anyKeyStartsWith("status:" + bundleId + "::")) continue;
        } else if (identity == bundleId && pathIt != pathById.end()) {
            auto exe = executableById.find(bundleId);
            if (exe != executableById.end() && anyKeyStartsWith("status:" + exe->second + "::")) continue;
        }
        std::string name = path.empty() ? identity : withoutApp(lastComponent(path));
        out.push_back({key, bundleId, name, weight});
    }
    // A larger weight stands further left, so descending order reads left to right. Equal weights
    // keep the key order of the map.
    std::stable_sort(out.begin(), out.end(),
                     [](const Item& a, const Item& b) { return a.weight > b.weight; });
    return out;
}

MenuBarLayout::Positions MenuBarLayout::wantedWeights(const std::vector<std::string>& shown,
                                                      const std::vector<std::string>& overflow,
                                                      const std::vector<std::string>& hidden,
                                                      const std::string& toggleKey) {
    Positions wanted;
    // Walking each list from its right end, later assignments win: a key listed twice keeps the
    // weight of its leftmost place, and a key in two lists keeps the later list's.
    auto assign = [&](const std::vector<std::string>& keys, double base) {
        double weight = base;
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            wanted[*it] = ++weight;
    };
    // Shown [a, b], overflow [c] and hidden [d] give b 1, a 2, the toggle 3, c 4 and d 5. The
    // bases leave one free number between shown and overflow for the toggle, so the three ranges
    // don't overlap when no key is repeated.
    const double nS = static_cast<double>(shown.size()), nO = static_cast<double>(overflow.size());
    assign(shown, 0);
    wanted[toggleKey] = nS + 1;
    assign(overflow, nS + 1);
    assign(hidden, nS + nO + 1);
    return wanted;
}

bool MenuBarLayout::write(const std::vector<std::string>& shown, const std::vector<std::string>& overflow,
                          const std::vector<std::string>& hidden) {
    auto domain = access_.domain(MenuBarAccess::Container::menuBar);
    if (!domain) return false;
    auto current = readPositions();
    if (!current) return false;
    Positions changes;
    for (auto& [key, weight] : wantedWeights(shown, overflow, hidden, toggleKey())) {
        auto it = current->find(key);
        if (it == current->end() || !(it->second == weight)) changes[key] = weight;
    }
    // Nothing differs, so this succeeds without a backup or a write. Past this point changes is
    // never empty, which keeps the verification below from passing on nothing.
    if (changes.empty()) return true;
    backup(*current);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        domain->synchronize();
        // Each attempt starts from a fresh copy of the whole dictionary and replaces just the
        // changed keys. Entries for other items, including those that aren't numbers, are kept, as
        // are updates made since the first read.
        auto copied = domain->copy(kPositionsKey);
        if (!copied || !copied->asDictionary()) return false;
        ValueDict dict = *copied->asDictionary();
        for (auto& [key, weight] : changes)
            dict[key] = Value(weight);
        if (domain->set(kPositionsKey, Value(std::move(dict)))) domain->synchronize();
        // The read-back decides, not the result of set(). Positions that can't be read count as
        // empty and so fail. Comparing doubles exactly is fine here, because the weights are small
        // whole numbers.
        auto reread = readPositions().value_or(Positions{});
        bool verified = std::all_of(changes.begin(), changes.end(), [&](auto& change) {
            auto it = reread.find(change.first);
            return it != reread.end() && it->second == change.second;
        });
        if (verified) {
            log_.notice("wrote %{public}ld positions%{public}s",
                        {std::to_string(changes.size()), attempt == 2 ? " on retry" : ""});
            return true;
        }
    }
    log_.error("positions didn't verify after two attempts");
    return false;
}

// Holds the numeric entries alone, as readPositions() has already dropped the rest, so the backup
// is not a full copy of the stored dictionary.
void MenuBarLayout::backup(const Positions& positions) {
    ValueDict dict;
    for (auto& [key, weight] : positions)
        dict[key] = Value(weight);
    MenuBarBackups::write(c_.files, c_.backupFolder, "positions-", ".plist", c_.mainLoop.nowWall(),
                          platform::PropertyList::encodeXml(Value(std::move(dict))));
}

} // namespace pierwick
