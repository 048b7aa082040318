#pragma once
// A log file of one process in a private folder: lines are appended; past kMaxBytes the file becomes
// "<name>.1" (replacing the older copy) and a new one is started.

#include <string>

namespace pierwick::host {

class LogFile {
  public:
    static constexpr long kMaxBytes = 1024 * 1024;

    // <folder>/<name>; the folder is made (private) on the first line.
    LogFile(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

    // False when the folder can't be used or the line could not be written.
    bool append(const std::string& line) const;
    std::string path() const { return folder_ + "/" + name_; }

  private:
    std::string folder_, name_;
};

} // namespace pierwick::host
