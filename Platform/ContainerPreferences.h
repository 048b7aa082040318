#pragma once
// Preferences kept in another application's group container (the menu bar's and Control Center's
// settings). The system offers this only through private functions that may be missing.

namespace pierwick::platform {

class ContainerPreferences {
public:
    virtual ~ContainerPreferences() = default;
    // Whether the copy, set and synchronise functions were all found.
    virtual bool functionsFound() const = 0;
};

} // namespace pierwick::platform
