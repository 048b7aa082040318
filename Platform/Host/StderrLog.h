#pragma once
// The command line's log: one line per message on standard error, and appended to $PIERWICK_LOG_FILE
// when set.

#include "Platform/Log.h"

#include <mutex>

namespace pierwick::host {

class StderrLog final : public platform::Log {
  public:
    void write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
               const std::string& message) override;

    // "<date> <time> <pid> <level> <subsystem>[<category>] <message>" and a newline.
    static std::string line(platform::LogLevel level, const std::string& subsystem,
                            const std::string& category, const std::string& message);
    static const char* levelName(platform::LogLevel level);
    // Appends the line to $PIERWICK_LOG_FILE, when it is set.
    static void appendToRequestedFile(const std::string& line);

  private:
    std::mutex mutex_;
};

} // namespace pierwick::host
