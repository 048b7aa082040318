#pragma once
// The app's dealings with launch services and with other running copies of itself: the
// single-instance check at launch, the crash-recovery flag, the crash-recovery agent kept
// registered for the current build, and the two start options of the General page.

#include "Logger.h"
#include "UserDefaults.h"

#include "Platform/Bundle.h"
#include "Platform/MainLoop.h"
#include "Platform/Processes.h"
#include "Platform/ServiceManagement.h"
#include "Platform/Workspace.h"

#include <functional>
#include <optional>
#include <string>

namespace pierwick {

class LoginItem {
  public:
    static constexpr const char* kRunningKey = "crashRecovery.running";
    static constexpr const char* kRegisteredBuildKey = "agentRegisteredBuild";
    static constexpr const char* kAgentPlistName = "com.quillmoor.pierwick.agent.plist";
    static constexpr const char* kAgentLabel = "com.quillmoor.pierwick.agent";
    static constexpr double kQuitTimeout = 3.0;
    static constexpr double kForceTimeout = 1.0;
    static constexpr double kWaitStep = 0.05;
    // launchctl normally answers at once; a hung one must not hold the launch up for long.
    static constexpr double kLaunchctlTimeout = 5.0;

    struct State {
        bool opensAtLogin = false;
        bool reopensAfterCrash = false;
        bool operator==(const State&) const = default;
    };

    struct Context {
        platform::Workspace& workspace;
        platform::ServiceManagement& services;
        platform::Processes& processes;
        const platform::Bundle& bundle;
        platform::MainLoop& loop;
        platform::Log& log;
        UserDefaults& defaults;
        // Handles what the main loop has waiting, for at most `seconds`, between waits for the older
        // copy's marker (a virtual loop lets that time pass).
        std::function<void(double seconds)> runLoopFor;
    };

    explicit LoginItem(Context context);

    // True to go on with the launch; false when this copy must stand down. `claimRun` is asked once
    // no other copy stands in the way (an older build has been taken over): only a copy that it lets
    // run marks the run unclean and keeps the crash-recovery agent going.
    bool prepareLaunch(const std::function<bool()>& claimRun);

    State current();
    // Registers and unregisters the two services to match `state`; the first error, if any, which is
    // logged too: the settings page only beeps.
    std::optional<std::string> apply(const State& state);
    bool needsApproval();
    bool agentAvailable() const;

    std::optional<platform::RunningApplication> findOtherInstance();
    // Waits, the loop turning, for the running copy's marker to be free and claims it: a copy has
    // ended for this purpose only once it let go of the marker, which it does last of all.
    bool waitForTermination(double timeout);
    std::string buildStamp() const;
    std::optional<std::string> reRegisterAgent();
    // Whether it re-registered, or the registration's error.
    bool reRegisterAgentIfBuildChanged(std::optional<std::string>& error);
    bool kickstartAgent();

  private:
    std::optional<std::string> applyServices(const State& state);
    bool isActive(const platform::ServiceRef& service);
    std::optional<std::string> unregisterIfActive(const platform::ServiceRef& service);
    bool isOlderBuild(const platform::RunningApplication& other) const;
    void agentUpkeep();

    Context c_;
    Logger loginLog_;
    Logger launchLog_;
    const platform::ServiceRef agent_ = platform::ServiceRef::agent(kAgentPlistName);
    const platform::ServiceRef mainApp_ = platform::ServiceRef::mainApp();
};

} // namespace pierwick
