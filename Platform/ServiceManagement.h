#pragma once
// Launch services of the system: the app's launch agents and its own login item, each with a status
// and registration, and the launchctl tool that starts a registered agent now.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pierwick::platform {

// The system's status values of a service.
enum class ServiceStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

struct ServiceRef {
    enum class Kind { agent, mainApp } kind = Kind::mainApp;
    std::string plistName; // agents: the property list's name in Contents/Library/LaunchAgents

    static ServiceRef agent(std::string plistName) { return {Kind::agent, std::move(plistName)}; }
    static ServiceRef mainApp() { return {}; }
    // How the system describes the service in messages.
    std::string description() const { return kind == Kind::agent ? "agent " + plistName : "main app"; }
};

class ServiceManagement {
  public:
    virtual ~ServiceManagement() = default;

    virtual ServiceStatus status(const ServiceRef& service) = 0;
    // Empty on success, else the system's localised description of the error.
    virtual std::optional<std::string> registerService(const ServiceRef& service) = 0;
    virtual std::optional<std::string> unregisterService(const ServiceRef& service) = 0;
    // The launchctl executable, run as a child process by its users.
    virtual std::string launchctlPath() const = 0;

    using ObserverId = std::uint64_t;
    // Calls `changed` on the main loop after the registrations may have changed, by this program or
    // by another (the session's own settings, a file manager), until the observer is removed.
    virtual ObserverId observeChanges(std::function<void()> changed) = 0;
    virtual void removeObserver(ObserverId id) = 0;
};

} // namespace pierwick::platform
