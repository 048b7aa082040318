#pragma once
// A log that keeps what it is told until it is released, then passes that on and everything after it
// as it comes; what is never released is never written. For what a start says before it knows
// whether it runs: a copy that stands down says only that it stands down.

#include "Platform/Log.h"

#include <string>
#include <vector>

namespace pierwick {

class HeldLog final : public platform::Log {
  public:
    explicit HeldLog(platform::Log& log) : log_(log) {}

    void write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
               const std::string& message) override;
    bool traces(const std::string& category) const override { return log_.traces(category); }
    // Writes what was kept, in order; from now on messages go straight through.
    void release();

  private:
    struct Message {
        platform::LogLevel level;
        std::string subsystem, category, message;
    };
    platform::Log& log_;
    bool released_ = false;
    std::vector<Message> held_;
};

} // namespace pierwick
