#pragma once
// A change of several settings at once: every value is checked before anything is written, the
// keys are written in key order, and a failed write puts every touched key back as it was.
// Only a complete change tells the running app.

#include "SettingsRegistry.h"

#include "Platform/DistributedNotifications.h"

#include <map>

namespace pierwick::SettingsChange {

using Table = std::map<std::string, platform::Value>;

std::optional<SettingsRegistry::UpdateError> apply(const Table& change, UserDefaults& defaults,
                                                   platform::DistributedNotifications& notifications);

} // namespace pierwick::SettingsChange
