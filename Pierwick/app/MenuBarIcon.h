#pragma once
// The menu-bar item's label: a system symbol and an accessibility label, by whether an update is known.

#include <optional>
#include <string>

namespace pierwick::MenuBarIcon {

struct Content {
    std::string symbol;
    std::string accessibilityLabel;
};

inline Content content(const std::optional<std::string>& availableVersion) {
    if (availableVersion) return {"dock.arrow.down.rectangle", "Pierwick, update available"};
    return {"dock.rectangle", "Pierwick"};
}

} // namespace pierwick::MenuBarIcon
