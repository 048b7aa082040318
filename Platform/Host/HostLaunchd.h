#pragma once
// The launchd stand-in on this OS: it runs the program of a registered launch agent from its bundle
// as a real process, one instance per label, and stops that instance when the agent is unregistered.
// The running instance's pid is kept in "<label>.pid" in the registrations folder.

#include <string>

namespace pierwick::host {

class HostLaunchd {
  public:
    explicit HostLaunchd(std::string folder) : folder_(std::move(folder)) {}
    // The registrations folder beside the settings: <settings folder>/LaunchServices; empty when the
    // user has no settings folder.
    static std::string defaultFolder();

    // Starts the agent described by <bundle>/Contents/Library/LaunchAgents/<plistName> unless its
    // instance runs. False when the property list is unusable, its program is not inside the bundle,
    // or another user could have changed the program or any folder above it.
    bool start(const std::string& bundlePath, const std::string& plistName);
    // launchctl kickstart: starts the registered agent with this label; false when none is registered
    // or the registrations folder is not this user's own.
    bool kickstart(const std::string& label);
    // Ends the running instance of the agent with this label, if any.
    void stop(const std::string& label);

  private:
    int runningInstance(const std::string& label, const std::string& program) const;

    std::string folder_;
};

} // namespace pierwick::host
