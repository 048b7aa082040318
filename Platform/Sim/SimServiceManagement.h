#pragma once
// Launch services of the simulated desktop: a status per service, scripted failures, and a record
// of every registration call in order.

#include "Platform/ServiceManagement.h"

#include <map>
#include <vector>

namespace pierwick::sim {

class SimServiceManagement final : public platform::ServiceManagement {
public:
    platform::ServiceStatus status(const platform::ServiceRef& s) override { return statuses[key(s)]; }
    std::optional<std::string> registerService(const platform::ServiceRef& s) override {
        calls.push_back("register " + key(s));
        if (auto it = registerErrors.find(key(s)); it != registerErrors.end()) return it->second;
        auto& st = statuses[key(s)];
        if (st != platform::ServiceStatus::requiresApproval)
            st = needsApproval ? platform::ServiceStatus::requiresApproval : platform::ServiceStatus::enabled;
        return std::nullopt;
    }
    std::optional<std::string> unregisterService(const platform::ServiceRef& s) override {
        calls.push_back("unregister " + key(s));
        if (auto it = unregisterErrors.find(key(s)); it != unregisterErrors.end()) return it->second;
        statuses[key(s)] = platform::ServiceStatus::notRegistered;
        return std::nullopt;
    }
    std::string launchctlPath() const override { return "/bin/launchctl"; }

    // "agent" for the agent service, "mainApp" for the login item.
    static std::string key(const platform::ServiceRef& s) {
        return s.kind == platform::ServiceRef::Kind::agent ? "agent" : "mainApp";
    }
    std::map<std::string, platform::ServiceStatus> statuses;
    std::map<std::string, std::string> registerErrors, unregisterErrors;
    bool needsApproval = false; // registrations end awaiting the user's approval
    std::vector<std::string> calls;
};

} // namespace pierwick::sim
