/*
 * Runs menu-bar management against simulators. A test grants folders, seeds the two preference
 * domains with track() or positions(), then calls make() and drives the MenuBarVisibility it
 * returns. The services reach the world through context, so a test changes conditions by setting a
 * simulator's fields and checks the outcome by reading the stores back. Folders and backups are
 * real directories under root, while the preference values live in the simulated store, keyed by
 * folder path, domain and key.
 */
#pragma once
// A simulated desktop with Control Center's tracked applications and the menu bar's positions in two
// granted folders (temporary ones), and menu-bar management made over it.

#include "Pierwick/menubar/MenuBarServices.h"
#include "Platform/PropertyList.h"
#include "Platform/Sim/SimFileAccess.h"
#include "support/SimPlatform.h"

#include <filesystem>
#include <memory>

namespace pierwick::test {

struct MenuBarScene {
    using Container = MenuBarAccess::Container;

    SimPlatform sim;
    sim::SimFileAccess files;
    UserDefaults defaults{sim.defaults};
    std::filesystem::path root;
    bool hiderEnabled = true;
    int beeps = 0;
    // Declared after sim, files and defaults because its initialisers use them and members are
    // built in declaration order. The callbacks capture this and read hiderEnabled when called, so
    // a test can flip it after make(). The scene can be neither copied nor moved, which keeps that
    // pointer good.
    MenuBarContext context{.defaults = defaults,
                           .containers = sim.containerPreferences,
                           .files = files,
                           .workspace = sim.workspace,
                           .bundle = sim.bundle,
                           .processes = sim.processes,
                           .mainLoop = sim.loop,
                           .log = sim.log,
                           .backupFolder = "",
                           .hiderEnabled = [this] { return hiderEnabled; },
                           .beep = [this] { ++beeps; }};
    // Null until make() is called.
    std::unique_ptr<MenuBarServices> services;

    MenuBarScene() {
        // The process id separates test processes running side by side and the counter separates
        // scenes within one process, as when a test builds a second scene next to its fixture.
        root = std::filesystem::temp_directory_path() /
               ("pierwick-menubar-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        // Process ids are reused, so a folder left by an earlier run may bear the same name.
        std::filesystem::remove_all(root);
        context.backupFolder = (root / "Backups").string();
        files.home = (root / "home").string();
    }
    ~MenuBarScene() {
        // Services go before the folder they were given is deleted.
        services.reset();
        std::filesystem::remove_all(root);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }

    // The last path component is the container's raw value, the name the grant flow compares with
    // the folder picked. The same path is the container's key in the simulated store.
    std::string folder(Container c) const { return (root / std::string(rawValue(c))).string(); }
    // Writes the bookmark straight to the defaults without a panel. Tests call it before building
    // the object that should find the grant.
    void grant(Container c) {
        std::filesystem::create_directories(folder(c));
        defaults.set(MenuBarAccess::bookmarkKey(c), platform::Value(*files.createBookmark(folder(c))));
    }
    void grantBoth() {
        grant(Container::controlCenter);
        grant(Container::menuBar);
    }
    // A second call builds the new services before destroying the old ones, and references from
    // the earlier call dangle afterwards.
    MenuBarVisibility& make(MenuBarVisibility::PresenceScan presenceScan = {}) {
        services = std::make_unique<MenuBarServices>(context, std::move(presenceScan));
        return services->visibility;
    }

    // Control Center's list: a key element, then an entry per application.
    struct Tracked {
        std::string bundleIdentifier;
        std::optional<bool> allowed;
    };
    // An empty allowed leaves isAllowed out altogether, which is a different state from false. The
    // "other" value is ballast that a write has to preserve.
    static platform::Value entry(const Tracked& t) {
        platform::ValueDict e{
            {"location", platform::ValueDict{{"bundle", platform::ValueDict{{"_0", t.bundleIdentifier}}}}},
            {"other", 7}};
        if (t.allowed) e["isAllowed"] = *t.allowed;
        return e;
    }
    // Keys land on even indexes and entries on odd ones, so n applications give 2n elements.
    void track(const std::vector<Tracked>& apps) {
        platform::ValueArray root;
        for (auto& t : apps) {
            root.emplace_back(platform::ValueDict{{"key", t.bundleIdentifier}});
            root.emplace_back(entry(t));
        }
        storeTracked(root);
    }
    // The list is encoded as a binary property list and stored as one data value, so a reader has
    // to decode it again after fetching the preference.
    void storeTracked(const platform::ValueArray& root) {
        auto bytes = platform::PropertyList::encodeBinary(platform::Value(root));
        sim.containerPreferences.store(folder(Container::controlCenter), "group.com.apple.controlcenter",
                                       "trackedApplications", platform::Bytes(bytes.begin(), bytes.end()));
    }
    platform::ValueArray trackedRoot() const {
        auto v = sim.containerPreferences.value(folder(Container::controlCenter),
                                                "group.com.apple.controlcenter", "trackedApplications");
        auto* d = v ? v->asData() : nullptr;
        // No value, a value that isn't data, undecodable bytes and a root that isn't an array all
        // come back as an empty array.
        if (!d) return {};
        auto root = platform::PropertyList::decode(
            std::string_view(reinterpret_cast<const char*>(d->data()), d->size()));
        return root && root->asArray() ? *root->asArray() : platform::ValueArray{};
    }
    // The stored switch of an application (first entry), or empty.
    std::optional<bool> allowed(const std::string& id) const {
        // With com.b at indexes 3 and 5, the entry at 3 answers. Empty means either no entry or an
        // entry without a switch.
        auto root = trackedRoot();
        for (size_t i = 1; i < root.size(); i += 2)
            if (MenuBarVisibility::bundleIdentifier(root[i].find("location")) == id) {
                auto* a = root[i].find("isAllowed");
                return a ? a->asBool() : std::nullopt;
            }
        return std::nullopt;
    }

    // Stored as a plain dictionary, not as encoded bytes like the tracked list.
    void positions(const MenuBarLayout::Positions& map) {
        platform::ValueDict d;
        for (auto& [k, w] : map)
            d[k] = w;
        sim.containerPreferences.store(folder(Container::menuBar), "com.apple.MenuBar",
                                       "TrailingItemPreferredPositions", d);
    }
    MenuBarLayout::Positions storedPositions() const {
        MenuBarLayout::Positions out;
        auto v = sim.containerPreferences.value(folder(Container::menuBar), "com.apple.MenuBar",
                                                "TrailingItemPreferredPositions");
        if (v && v->asDictionary())
            for (auto& [k, w] : *v->asDictionary())
                if (auto n = w.asNumber()) out[k] = *n;
        return out;
    }
    // The error_code overload turns a missing backup folder into an empty list instead of an
    // exception. Timestamps in the names have a fixed width, so sorting by name also sorts by
    // time.
    std::vector<std::string> backups(const std::string& prefix) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(context.backupFolder, ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The app is running but not installed: a test that wants it reopened must also add it to
    // sim.workspace.installed. The result is its process id.
    int launchApp(const std::string& id, const std::string& name) {
        sim::SimApp app;
        app.bundleIdentifier = id;
        app.name = name;
        app.bundlePath = "/Applications/" + name + ".app";
        app.executablePath = app.bundlePath + "/Contents/MacOS/" + name;
        app.activationPolicy = sim::SimApp::Policy::accessory;
        return sim.desktop.addApp(app);
    }
};

} // namespace pierwick::test
