#pragma once
// A log that keeps every message for tests to read.

#include "Platform/Log.h"

#include <algorithm>
#include <set>
#include <vector>

namespace pierwick::sim {

class RecordingLog final : public platform::Log {
  public:
    struct Entry {
        platform::LogLevel level;
        std::string subsystem, category, message;
    };
    void write(platform::LogLevel level, const std::string& subsystem, const std::string& category,
               const std::string& message) override {
        entries.push_back({level, subsystem, category, message});
    }
    bool traces(const std::string& category) const override { return traced.count(category) != 0; }
    bool contains(const std::string& message) const {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.message == message; });
    }
    std::vector<Entry> entries;
    std::set<std::string> traced; // the categories whose traces are kept
};

} // namespace pierwick::sim
