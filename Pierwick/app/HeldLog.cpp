/*
 * One flag decides between queueing a message and passing it to the wrapped log.
 */
#include "HeldLog.h"

#include <utility>

namespace pierwick {

void HeldLog::write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
                    const std::string& message) {
    if (released_)
        log_.write(level, subsystem, category, message);
    else
        held_.push_back({level, subsystem, category, message});
}

void HeldLog::release() {
    released_ = true;
    // Taking the list out leaves held_ empty, so a second release repeats nothing.
    for (const auto& m : std::exchange(held_, {}))
        log_.write(m.level, m.subsystem, m.category, m.message);
}

} // namespace pierwick
