#pragma once
// The right side of the menu bar as macOS keeps it: a map from item key to a weight (larger stands
// further left) in the menu bar's container. Reads it into the items the app can manage, and writes
// new weights for the shown, overflow and hidden groups with a backup and a verifying read-back.

#include "MenuBarAccess.h"
#include "MenuBarContext.h"
#include "Pierwick/core/Logger.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pierwick {

class MenuBarLayout {
  public:
    static constexpr const char* kPositionsKey = "TrailingItemPreferredPositions";
    static constexpr const char* kToggleName = "PierwickHiderToggle";
    using Positions = std::map<std::string, double>;

    struct Item {
        std::string key;
        std::optional<std::string> bundleIdentifier; // absent for Control Center's modules
        std::string name;
        double weight = 0;
        bool operator==(const Item&) const = default;
        // Whether the item belongs to the app with `ownBundleIdentifier` (two absent values match).
        bool isOwnApp(const std::optional<std::string>& ownBundleIdentifier) const {
            return bundleIdentifier == ownBundleIdentifier;
        }
        // The icon of the owning application (Control Center's for a module), running or only
        // installed; null when the workspace finds no application or has no icon for it.
        std::shared_ptr<const platform::Picture> icon(platform::Workspace& workspace) const;
    };
    static constexpr const char* kControlCenterIdentifier = "com.apple.controlcenter";

    MenuBarLayout(MenuBarContext& context, MenuBarAccess& access);

    // Every numeric entry of the stored positions; empty when they cannot be read.
    std::optional<Positions> readPositions();
    // Whether the menu bar's folder is granted and open.
    bool isAvailable() { return access_.url(MenuBarAccess::Container::menuBar).has_value(); }
    // The identity macOS puts into this app's status-item keys.
    std::string ownIdentity() const;
    // The key of the hider's own toggle item.
    std::string toggleKey() const { return "status:" + ownIdentity() + "::" + kToggleName; }
    std::optional<std::string> ownBundleIdentifier() const { return c_.bundle.bundleIdentifier(); }
    // The display name of a "module:" key.
    static std::string moduleName(const std::string& key);
    // The manageable items, left to right; `present` names applications whose items count even when
    // they are not running.
    std::vector<Item> items(const std::set<std::string>& present);

    // The weights that put hidden left of overflow, the toggle item next, and shown rightmost.
    static Positions wantedWeights(const std::vector<std::string>& shown,
                                   const std::vector<std::string>& overflow,
                                   const std::vector<std::string>& hidden, const std::string& toggleKey);
    // Writes the weights that differ; true when the stored positions now hold the wanted ones.
    bool write(const std::vector<std::string>& shown, const std::vector<std::string>& overflow,
               const std::vector<std::string>& hidden);
    // One positions backup; failures are ignored.
    void backup(const Positions& positions);

  private:
    MenuBarContext& c_;
    MenuBarAccess& access_;
    Logger log_;
};

} // namespace pierwick
