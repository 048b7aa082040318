#pragma once
// Launch services of the simulated desktop: a status per service, scripted failures, a record of
// every registration call in order, and change notices that tests send.

#include "Platform/ServiceManagement.h"

#include <functional>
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
    ObserverId observeChanges(std::function<void()> changed) override {
        observers_[nextObserver_] = std::move(changed);
        return nextObserver_++;
    }
    void removeObserver(ObserverId id) override { observers_.erase(id); }
    // A change made outside the program: the status of `key` becomes `status`, and observers hear of it.
    void changeOutside(const std::string& key, platform::ServiceStatus status) {
        statuses[key] = status;
        auto told = observers_;
        for (auto& [id, observer] : told)
            observer();
    }
    size_t observerCount() const { return observers_.size(); }

    // "agent" for the agent service, "mainApp" for the login item.
    static std::string key(const platform::ServiceRef& s) {
        return s.kind == platform::ServiceRef::Kind::agent ? "agent" : "mainApp";
    }
    std::map<std::string, platform::ServiceStatus> statuses;
    std::map<std::string, std::string> registerErrors, unregisterErrors;
    bool needsApproval = false; // registrations end awaiting the user's approval
    std::vector<std::string> calls;

  private:
    std::map<ObserverId, std::function<void()>> observers_;
    ObserverId nextObserver_ = 1;
};

} // namespace pierwick::sim
