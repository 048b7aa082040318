#pragma once
// The log of the app and the helper, which usually run with nobody watching their standard error:
// each message goes to the systemd journal when its socket is reachable (subsystem and category as
// the fields SUBSYSTEM and CATEGORY), else to <state folder>/Pierwick/<process>.log. It also goes to
// standard error unless that is the null device, and to $PIERWICK_LOG_FILE when set.
// Diagnostic traces are written for the categories $PIERWICK_DEBUG names ("snapping,x11").

#include "JournalSocket.h"
#include "LogFile.h"
#include "Platform/Log.h"

#include <mutex>
#include <set>
#include <string_view>

namespace pierwick::host {

class SystemLog final : public platform::Log {
  public:
    // `process` names the program in the journal and the log file ("Pierwick", "PierwickHelper").
    explicit SystemLog(std::string process);

    void write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
               const std::string& message) override;
    bool traces(const std::string& category) const override { return traced_.count(category) != 0; }

    // The categories of a comma-separated list, blanks around each name ignored.
    static std::set<std::string> categories(std::string_view list);

  private:
    std::string process_;
    JournalSocket journal_;
    LogFile file_;
    bool stderrSeen_;
    std::set<std::string> traced_;
    std::mutex mutex_;
};

} // namespace pierwick::host
