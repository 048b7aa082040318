/*
 * Hands the whole table to a temporary registry over the given defaults; an error returns before
 * the post, and an empty table succeeds and still posts.
 */
#include "SettingsChange.h"

#include "Preferences.h"

namespace pierwick::SettingsChange {

std::optional<SettingsRegistry::UpdateError> apply(const Table& change, UserDefaults& defaults,
                                                   platform::DistributedNotifications& notifications) {
    if (auto error = SettingsRegistry(defaults).set(change)) return error;
    notifications.post(Preferences::kSettingsChangedNotification);
    return std::nullopt;
}

} // namespace pierwick::SettingsChange
