#pragma once
// The application's effective appearance (light or dark) and its changes.

#include <cstdint>
#include <functional>

namespace pierwick::platform {

class Appearance {
  public:
    using ObserverId = std::uint64_t;
    virtual ~Appearance() = default;

    // The best match of the effective appearance among light and dark: true for dark.
    virtual bool isDark() = 0;
    // Calls `handler` on the main loop after each change of the effective appearance.
    virtual ObserverId observe(std::function<void()> handler) = 0;
    virtual void removeObserver(ObserverId id) = 0;
};

} // namespace pierwick::platform
