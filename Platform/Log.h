#pragma once
// The unified log: messages with a subsystem, a category and a level.
// Messages arrive formatted; private values have already been replaced by "<private>".

#include <string>

namespace pierwick::platform {

enum class LogLevel { Debug, Info, Notice, Error, Fault };

class Log {
  public:
    virtual ~Log() = default;
    virtual void write(LogLevel level, const std::string& subsystem, const std::string& category,
                       const std::string& message) = 0;
    // Whether diagnostic traces (Debug messages) of `category` are wanted. None are unless asked for.
    virtual bool traces(const std::string& category) const {
        (void)category;
        return false;
    }
};

} // namespace pierwick::platform
