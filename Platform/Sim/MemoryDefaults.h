#pragma once
// User defaults held in memory, for tests and the simulated desktop.

#include "Platform/Defaults.h"

#include <map>
#include <mutex>
#include <set>

namespace pierwick::sim {

class MemoryDefaults final : public platform::Defaults {
  public:
    std::optional<platform::Value> value(const std::string& domain, const std::string& key) override;
    bool setValue(const std::string& domain, const std::string& key,
                  const std::optional<platform::Value>& value) override;
    bool setValues(const std::string& domain, const Changes& changes) override;
    bool synchronize(const std::string& domain) override;
    std::vector<std::string> keys(const std::string& domain) override;
    platform::ValueDict values(const std::string& domain) override;

    bool hasDomain(const std::string& domain) override { return !absentDomains.count(domain); }

    // Domains this simulated system lacks.
    std::set<std::string> absentDomains;
    // How many writes each domain has seen.
    int writeCount(const std::string& domain) const;
    // The keys each domain's writes changed, one entry per key of each write, in order.
    std::vector<std::string> writtenKeys(const std::string& domain) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::ValueDict> domains_;
    std::map<std::string, int> writes_;
    std::map<std::string, std::vector<std::string>> writtenKeys_;
};

} // namespace pierwick::sim
