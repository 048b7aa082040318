#include "StderrLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace pierwick::host {

namespace {
const char* levelName(platform::LogLevel l) {
    switch (l) {
    case platform::LogLevel::Debug: return "debug";
    case platform::LogLevel::Info: return "info";
    case platform::LogLevel::Notice: return "notice";
    case platform::LogLevel::Error: return "error";
    case platform::LogLevel::Fault: return "fault";
    }
    return "";
}
} // namespace

void StderrLog::write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
                      const std::string& message) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::string line = std::string(stamp) + " " + std::to_string(::getpid()) + " " + levelName(level) + " " +
                       subsystem + "[" + category + "] " + message + "\n";
    std::lock_guard lock(mutex_);
    std::fputs(line.c_str(), stderr);
    if (const char* path = std::getenv("PIERWICK_LOG_FILE"); path && *path) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fputs(line.c_str(), f);
            std::fclose(f);
        }
    }
}

} // namespace pierwick::host
