/*
 * Turns a message into one stamped line, then puts that same line on standard error and, on
 * request, at the end of a file. Formatting and the file step are static and take no lock, so
 * SystemLog calls them too, the file step under its own mutex. Here `write` holds its mutex over
 * both outputs.
 */
#include "StderrLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace pierwick::host {

const char* StderrLog::levelName(platform::LogLevel l) {
    switch (l) {
    case platform::LogLevel::Debug:
        return "debug";
    case platform::LogLevel::Info:
        return "info";
    case platform::LogLevel::Notice:
        return "notice";
    case platform::LogLevel::Error:
        return "error";
    case platform::LogLevel::Fault:
        return "fault";
    }
    return "";
}

std::string StderrLog::line(platform::LogLevel level, const std::string& subsystem,
                            const std::string& category, const std::string& message) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(stamp) + " " + std::to_string(::getpid()) + " " + levelName(level) + " " + subsystem +
           "[" + category + "] " + message + "\n";
}

void StderrLog::appendToRequestedFile(const std::string& line) {
    if (const char* path = std::getenv("PIERWICK_LOG_FILE"); path && *path) {
        // Opened and closed for each line, so a file moved away is made anew by the next message;
        // if opening fails, the line is skipped silently.
        if (FILE* f = std::fopen(path, "a")) {
            std::fputs(line.c_str(), f);
            std::fclose(f);
        }
    }
}

void StderrLog::write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
                      const std::string& message) {
    const std::string text = line(level, subsystem, category, message);
    // Taken once the line is built, so threads format in parallel but both outputs keep one order.
    std::lock_guard lock(mutex_);
    std::fputs(text.c_str(), stderr);
    appendToRequestedFile(text);
}

} // namespace pierwick::host
