#pragma once
// Log messages with the system's privacy rule: a value shows only where its placeholder is marked
// public ("%{public}s"); every other placeholder ("%s", "%d", "%{private}@" …) prints "<private>".

#include "Platform/Log.h"

#include <string>
#include <vector>

namespace pierwick {

class Logger {
  public:
    static constexpr const char* kSubsystem = "com.quillmoor.pierwick";

    Logger(platform::Log& log, std::string category, std::string subsystem = kSubsystem)
        : log_(&log), subsystem_(std::move(subsystem)), category_(std::move(category)) {}

    void log(platform::LogLevel level, const std::string& format,
             const std::vector<std::string>& args = {}) const;
    void info(const std::string& f, const std::vector<std::string>& a = {}) const {
        log(platform::LogLevel::Info, f, a);
    }
    void notice(const std::string& f, const std::vector<std::string>& a = {}) const {
        log(platform::LogLevel::Notice, f, a);
    }
    void error(const std::string& f, const std::vector<std::string>& a = {}) const {
        log(platform::LogLevel::Error, f, a);
    }

    // The message as it will be written.
    static std::string format(const std::string& format, const std::vector<std::string>& args);

  private:
    platform::Log* log_;
    std::string subsystem_, category_;
};

} // namespace pierwick
