/*
 * Sends each message to several places from one `write`: standard error if it was found to lead
 * somewhere at construction, the requested file, then the journal, with a log file as the
 * fallback. The constructor settles the journal path, the log file and the traced categories;
 * after that `write` changes shared state only under the mutex.
 */
#include "SystemLog.h"

#include "StderrLog.h"
#include "UserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace pierwick::host {

namespace {

// Whether standard error leads anywhere a person could read it.
bool stderrSeen() {
    struct stat err {
    }, null{};
    if (::fstat(2, &err) != 0) return false;
    // The null device is told by its device and inode numbers, as a descriptor carries no path; if
    // /dev/null cannot be examined, standard error counts as seen.
    return ::stat("/dev/null", &null) != 0 || err.st_rdev != null.st_rdev || err.st_ino != null.st_ino ||
           err.st_dev != null.st_dev;
}

// The journal's priorities, as syslog numbers them.
const char* priority(platform::LogLevel level) {
    switch (level) {
    case platform::LogLevel::Debug:
        return "7";
    case platform::LogLevel::Info:
        return "6";
    case platform::LogLevel::Notice:
        return "5";
    case platform::LogLevel::Error:
        return "3";
    case platform::LogLevel::Fault:
        return "2";
    }
    return "5";
}

std::string logFolder() {
    const std::string state = UserFolders::stateHome();
    // Without a state folder the result stays empty rather than becoming "/Pierwick" at the root.
    return state.empty() ? std::string() : state + "/Pierwick";
}

} // namespace

// The log file's name comes from the member `process_`, the parameter being moved from by then, so
// `process_` must stay declared before `file_`.
SystemLog::SystemLog(std::string process)
    : process_(std::move(process)), journal_(JournalSocket::defaultPath()),
      file_(logFolder(), process_ + ".log"), stderrSeen_(stderrSeen()) {
    if (const char* debug = std::getenv("PIERWICK_DEBUG")) traced_ = categories(debug);
}

std::set<std::string> SystemLog::categories(std::string_view list) {
    std::set<std::string> names;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        // For "snapping, x11" the first pass takes "snapping" and leaves " x11", whose blank is
        // trimmed below.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (!name.empty()) names.emplace(name);
    }
    return names;
}

void SystemLog::write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
                      const std::string& message) {
    const std::string line = StderrLog::line(level, subsystem, category, message);
    std::lock_guard lock(mutex_);
    if (stderrSeen_) std::fputs(line.c_str(), stderr);
    StderrLog::appendToRequestedFile(line);
    const bool journaled = journal_.send({{"MESSAGE", message},
                                          {"PRIORITY", priority(level)},
                                          {"SYSLOG_IDENTIFIER", process_},
                                          {"SUBSYSTEM", subsystem},
                                          {"CATEGORY", category}});
    // Decided per message, so one run's log may be split between journal and file.
    if (!journaled) file_.append(line);
}

} // namespace pierwick::host
