#pragma once
// Diagnostic traces of one log category: Debug messages written only where the log traces that
// category (see Log::traces), so that nothing of a trace is built otherwise. Whether it traces is
// asked once, when the trace is made. A trace's text is public: it carries window numbers, states
// and geometry, never a title or a name.

#include "Log.h"

#include <string>

namespace pierwick::platform {

class Trace {
  public:
    Trace(Log& log, std::string subsystem, std::string category)
        : log_(&log), subsystem_(std::move(subsystem)), category_(std::move(category)),
          on_(log.traces(category_)) {}

    bool on() const { return on_; }
    // Writes the text `message()` returns, calling it only while tracing.
    template <class Message> void operator()(Message&& message) const {
        if (on_) log_->write(LogLevel::Debug, subsystem_, category_, message());
    }

  private:
    Log* log_;
    std::string subsystem_, category_;
    bool on_;
};

} // namespace pierwick::platform
