#pragma once
// Preferences kept in another application's group container (the menu bar's and Control Center's
// settings). The system offers this only through three private functions that are looked up at run
// time and may be missing; each call passes the domain and the container folder's path.

#include "Value.h"

#include <optional>
#include <string>

namespace pierwick::platform {

class ContainerPreferences {
  public:
    virtual ~ContainerPreferences() = default;

    // Whether each function was found (looked up once; the answer holds for the run).
    virtual bool copyFunctionFound() const = 0;
    virtual bool setFunctionFound() const = 0;
    virtual bool synchronizeFunctionFound() const = 0;
    // Whether the copy, set and synchronise functions were all found.
    bool functionsFound() const {
        return copyFunctionFound() && setFunctionFound() && synchronizeFunctionFound();
    }

    // The stored value of `key` in the domain `applicationID` kept in the folder `containerPath`;
    // empty when none is stored. Only call when the function was found.
    virtual std::optional<Value> copyAppValue(const std::string& key, const std::string& applicationID,
                                              const std::string& containerPath) = 0;
    // Stores `value` (empty removes the key). Only call when the function was found.
    virtual void setAppValue(const std::string& key, const std::optional<Value>& value,
                             const std::string& applicationID, const std::string& containerPath) = 0;
    // Writes pending changes and re-reads the domain; false when the system could not.
    virtual bool synchronize(const std::string& applicationID, const std::string& containerPath) = 0;
};

} // namespace pierwick::platform
