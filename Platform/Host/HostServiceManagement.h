#pragma once
// Launch services on this OS: a registration is a file in `folder` named after the service; an
// agent can be registered only when its property list is in the bundle. Nothing starts the agent
// here; a launchd stand-in can take registrations from the same folder.

#include "Platform/Bundle.h"
#include "Platform/ServiceManagement.h"

namespace pierwick::host {

class HostServiceManagement final : public platform::ServiceManagement {
public:
    HostServiceManagement(const platform::Bundle& bundle, std::string folder)
        : bundle_(bundle), folder_(std::move(folder)) {}

    platform::ServiceStatus status(const platform::ServiceRef& service) override;
    std::optional<std::string> registerService(const platform::ServiceRef& service) override;
    std::optional<std::string> unregisterService(const platform::ServiceRef& service) override;
    // The launchctl stand-in of this OS, inside the bundle.
    std::string launchctlPath() const override { return bundle_.bundlePath() + "/Contents/Library/LaunchServices/launchctl"; }

    // The registration file of a service.
    std::string recordPath(const platform::ServiceRef& service) const;

private:
    bool plistPresent(const platform::ServiceRef& service) const;

    const platform::Bundle& bundle_;
    std::string folder_;
};

} // namespace pierwick::host
