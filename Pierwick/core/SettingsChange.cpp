#include "SettingsChange.h"

#include "Preferences.h"

#include <set>

namespace pierwick::SettingsChange {

std::optional<SettingsRegistry::UpdateError> apply(const Table& change, UserDefaults& defaults,
                                                   platform::DistributedNotifications& notifications) {
    SettingsRegistry registry(defaults);
    for (auto& [key, value] : change) {
        auto checked = registry.validate(key, value);
        if (auto* e = std::get_if<SettingsRegistry::UpdateError>(&checked)) return *e;
    }

    // Everything a write may touch, as it stands now.
    std::set<std::string> touched;
    for (auto& [key, value] : change) {
        touched.insert(key);
        for (auto& k : SettingsRegistry::coupledKeys(key)) touched.insert(k);
    }
    std::map<std::string, std::optional<platform::Value>> saved;
    for (auto& key : touched) saved[key] = defaults.storedObject(key);

    for (auto& [key, value] : change) {
        if (auto error = registry.set(key, value)) {
            for (auto& [k, old] : saved) old ? defaults.set(k, *old) : defaults.remove(k);
            return error;
        }
    }
    notifications.post(Preferences::kSettingsChangedNotification);
    return std::nullopt;
}

} // namespace pierwick::SettingsChange
