#pragma once
// Container preferences of the simulated desktop: the domains that Control Center and the menu bar
// keep in their group-container folders, by folder path and domain. Whether the functions are found,
// whether the system takes a write, and what it does to a stored value afterwards are up to the test.

#include "Platform/ContainerPreferences.h"

#include <functional>
#include <map>
#include <tuple>

namespace pierwick::sim {

class SimContainerPreferences final : public platform::ContainerPreferences {
  public:
    bool copyFunctionFound() const override { return found && copyFound; }
    bool setFunctionFound() const override { return found && setFound; }
    bool synchronizeFunctionFound() const override { return found && synchronizeFound; }

    std::optional<platform::Value> copyAppValue(const std::string& key, const std::string& applicationID,
                                                const std::string& containerPath) override {
        ++copies;
        auto it = values.find({containerPath, applicationID, key});
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void setAppValue(const std::string& key, const std::optional<platform::Value>& value,
                     const std::string& applicationID, const std::string& containerPath) override {
        ++sets;
        if (value)
            values[{containerPath, applicationID, key}] = *value;
        else
            values.erase({containerPath, applicationID, key});
        if (afterSet) afterSet(key, applicationID, containerPath);
    }
    bool synchronize(const std::string& applicationID, const std::string& containerPath) override {
        ++synchronizes;
        return synchronizeResult;
    }

    // Test-facing.
    std::optional<platform::Value> value(const std::string& containerPath, const std::string& applicationID,
                                         const std::string& key) const {
        auto it = values.find({containerPath, applicationID, key});
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void store(const std::string& containerPath, const std::string& applicationID, const std::string& key,
               platform::Value value) {
        values[{containerPath, applicationID, key}] = std::move(value);
    }

    bool found = true; // all three at once
    bool copyFound = true, setFound = true, synchronizeFound = true;
    bool synchronizeResult = true;
    // Runs after each set, as the system's own process might rewrite what was stored.
    std::function<void(const std::string& key, const std::string& applicationID,
                       const std::string& containerPath)>
        afterSet;
    int copies = 0, sets = 0, synchronizes = 0;
    std::map<std::tuple<std::string, std::string, std::string>, platform::Value> values;
};

} // namespace pierwick::sim
