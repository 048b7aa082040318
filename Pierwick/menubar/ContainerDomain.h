#pragma once
// One preference domain in a granted container folder, reached through the container functions.
// Each call checks that its function was found; a missing function reads as nothing or a refusal.

#include "Platform/ContainerPreferences.h"

#include <optional>
#include <string>

namespace pierwick {

struct ContainerDomain {
    platform::ContainerPreferences& prefs;
    std::string applicationID; // the container's text value
    std::string path;          // the folder, without a trailing slash

    // False when the function is missing or the system could not.
    bool synchronize() const {
        return prefs.synchronizeFunctionFound() && prefs.synchronize(applicationID, path);
    }
    // Empty when the function is missing or nothing is stored.
    std::optional<platform::Value> copy(const std::string& key) const {
        if (!prefs.copyFunctionFound()) return std::nullopt;
        return prefs.copyAppValue(key, applicationID, path);
    }
    // False when the function is missing.
    bool set(const std::string& key, const platform::Value& value) const {
        if (!prefs.setFunctionFound()) return false;
        prefs.setAppValue(key, value, applicationID, path);
        return true;
    }
};

} // namespace pierwick
