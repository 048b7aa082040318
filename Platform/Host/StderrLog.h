#pragma once
// The log on this OS: one line per message on standard error, and appended to $PIERWICK_LOG_FILE when set.

#include "Platform/Log.h"

#include <mutex>

namespace pierwick::host {

class StderrLog final : public platform::Log {
public:
    void write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
               const std::string& message) override;

private:
    std::mutex mutex_;
};

} // namespace pierwick::host
