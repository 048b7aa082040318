#pragma once
// A change of several settings at once: every value is checked before anything is written, and
// all keys are stored in one write, so an interrupted change leaves all of it or none.
// Only a complete change tells the running app.

#include "SettingsRegistry.h"

#include "Platform/DistributedNotifications.h"

#include <map>

namespace pierwick::SettingsChange {

using Table = SettingsRegistry::Change;

std::optional<SettingsRegistry::UpdateError> apply(const Table& change, UserDefaults& defaults,
                                                   platform::DistributedNotifications& notifications);

} // namespace pierwick::SettingsChange
