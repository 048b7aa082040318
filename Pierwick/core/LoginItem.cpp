/*
 * Decides at launch whether this copy may run, and keeps the login services in step with the
 * settings. `prepareLaunch` looks for another copy, stands down or takes over, asks `claimRun`,
 * then sets the running flag and sees to the agent. The settings side goes through `current` and
 * `apply`, which treat the agent and the main app as alternatives. Both sides register the agent
 * through `reRegisterAgent`, which stores the build stamp that the next launch compares.
 */
#include "LoginItem.h"

#include "AppPresence.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace pierwick {

using platform::ServiceStatus;

// `c_` is declared before the loggers and so is built first; they must read `c_.log`, as `context`
// has been moved from by then.
LoginItem::LoginItem(Context context)
    : c_(std::move(context)), loginLog_(c_.log, "loginitem"), launchLog_(c_.log, "launch") {}

std::optional<platform::RunningApplication> LoginItem::findOtherInstance() {
    const std::string identifier = c_.bundle.bundleIdentifier().value_or("");
    const int self = c_.processes.ownPid();
    for (auto& app : c_.workspace.runningApplications(identifier))
        if (app.pid != self && !app.terminated) return app;
    return std::nullopt;
}

bool LoginItem::waitForTermination(double timeout) {
    const double deadline = c_.loop.nowMonotonic() + timeout;
    for (;;) {
        const double left = deadline - c_.loop.nowMonotonic();
        // Once time is up, `left` is clamped to 0, so the marker gets one last try without waiting
        // before the method gives up.
        if (c_.processes.awaitMarker(AppPresence::kMarker, std::clamp(left, 0.0, kWaitStep))) return true;
        if (left <= 0) return false;
        c_.runLoopFor(kWaitStep);
    }
}

// Older means launched from this same bundle path before the executable was last modified:
// launched at 1000, modified at 1500. Where a path or time is unknown the answer is false, and
// `prepareLaunch` then stands down rather than end the other copy.
bool LoginItem::isOlderBuild(const platform::RunningApplication& other) const {
    if (other.bundlePath.empty() || other.bundlePath != c_.bundle.bundlePath()) return false;
    if (other.launchTime <= 0) return false;
    auto modified = c_.bundle.executableModificationTime();
    return modified && other.launchTime < *modified;
}

bool LoginItem::prepareLaunch(const std::function<bool()>& claimRun) {
    if (auto other = findOtherInstance()) {
        const std::string pid = std::to_string(other->pid);
        if (!isOlderBuild(*other)) {
            launchLog_.notice("Another Pierwick (pid %{public}d) is running; standing down.", {pid});
            c_.workspace.activate(other->pid, false);
            return false;
        }
        launchLog_.notice("Taking over from Pierwick pid %{public}d, an older build.", {pid});
        c_.workspace.terminate(other->pid);
        if (!waitForTermination(kQuitTimeout)) {
            c_.workspace.forceTerminate(other->pid);
            // The result is not needed here: `claimRun` below has the final word on whether this
            // copy runs.
            waitForTermination(kForceTimeout);
        }
    }
    // A copy that does not run leaves the flag and the agent alone: the agent would take the flag
    // for a crash.
    if (!claimRun()) return false;
    c_.defaults.set(kRunningKey, platform::Value(true));
    agentUpkeep();
    return true;
}

void LoginItem::agentUpkeep() {
    std::optional<std::string> error;
    bool changed = reRegisterAgentIfBuildChanged(error);
    // Kick-start only an agent the system runs: one awaiting the user's approval can't start, and
    // re-registering it at every launch would not help either.
    if (!error && !changed && c_.services.status(agent_) == ServiceStatus::enabled && !kickstartAgent()) {
        launchLog_.error("Couldn't start the crash recovery helper; re-registering it.");
        reRegisterAgent();
    }
    if (error) launchLog_.error("Could not re-register the crash-recovery agent: %s", {*error});
}

// False means nothing was re-registered, so the caller must look at `error` to tell a failure from
// no change. A missing stamp counts as a changed build.
bool LoginItem::reRegisterAgentIfBuildChanged(std::optional<std::string>& error) {
    auto stored = c_.defaults.stringForKey(kRegisteredBuildKey);
    if (c_.services.status(agent_) != ServiceStatus::enabled) return false; // off, or awaiting approval
    if (stored && *stored == buildStamp()) return false;
    loginLog_.notice("App bundle changed since the agent was registered; re-registering it.");
    error = reRegisterAgent();
    return !error;
}

std::optional<std::string> LoginItem::reRegisterAgent() {
    // The result is ignored because the agent may not be registered at all, as when
    // `applyServices` turns it on.
    c_.services.unregisterService(agent_);
    if (auto error = c_.services.registerService(agent_)) return error;
    // Stored only after a successful registration, so a failed one never records this build as
    // registered.
    c_.defaults.set(kRegisteredBuildKey, platform::Value(buildStamp()));
    return std::nullopt;
}

// Succeeds only if launchctl started, ended in time and returned 0. For user 501 the target is
// `gui/501/com.quillmoor.pierwick.agent`.
bool LoginItem::kickstartAgent() {
    const std::string target = "gui/" + std::to_string(c_.processes.ownUid()) + "/" + kAgentLabel;
    auto result = c_.processes.run(c_.services.launchctlPath(), {"kickstart", target}, kLaunchctlTimeout);
    return result.started && !result.timedOut && result.exitStatus == 0;
}

// Joins version and modification time, so a rebuild under the same version still differs: version
// 42 modified at 1700000000.9 gives "42-1700000000". The range check keeps the cast to an integer
// defined; an unusable time counts as 0.
std::string LoginItem::buildStamp() const {
    std::string version = c_.bundle.infoString("CFBundleVersion").value_or("0");
    long long seconds = 0;
    if (auto modified = c_.bundle.executableModificationTime();
        modified && std::isfinite(*modified) && std::fabs(*modified) < 1e15)
        seconds = static_cast<long long>(std::trunc(*modified));
    return version + "-" + std::to_string(seconds);
}

// A service awaiting approval is registered already, so it counts as active: it is not registered
// twice, and turning it off still removes it.
bool LoginItem::isActive(const platform::ServiceRef& service) {
    auto status = c_.services.status(service);
    return status == ServiceStatus::enabled || status == ServiceStatus::requiresApproval;
}

std::optional<std::string> LoginItem::unregisterIfActive(const platform::ServiceRef& service) {
    if (!isActive(service)) return std::nullopt;
    auto error = c_.services.unregisterService(service);
    if (error) loginLog_.error("Could not unregister %s: %s", {service.description(), *error});
    return error;
}

LoginItem::State LoginItem::current() {
    bool agent = isActive(agent_);
    // The agent alone reads as both options on, matching `applyServices`, where it replaces the
    // main app's registration.
    return {agent || isActive(mainApp_), agent};
}

std::optional<std::string> LoginItem::apply(const State& state) {
    auto error = applyServices(state);
    if (error) loginLog_.error("Couldn't change the start options: %{public}s", {*error});
    return error;
}

// The unwanted service goes first, and a failure there returns before the other is registered, so
// this call does not leave both active. `reopensAfterCrash` wins whatever `opensAtLogin` says.
std::optional<std::string> LoginItem::applyServices(const State& state) {
    if (state.reopensAfterCrash) {
        if (auto error = unregisterIfActive(mainApp_)) return error;
        if (!isActive(agent_)) return reRegisterAgent();
        return std::nullopt;
    }
    if (auto error = unregisterIfActive(agent_)) return error;
    if (!state.opensAtLogin) return unregisterIfActive(mainApp_);
    if (!isActive(mainApp_)) return c_.services.registerService(mainApp_);
    return std::nullopt;
}

bool LoginItem::needsApproval() {
    return c_.services.status(agent_) == ServiceStatus::requiresApproval ||
           c_.services.status(mainApp_) == ServiceStatus::requiresApproval;
}

bool LoginItem::agentAvailable() const {
    // With an error code, `exists` reports a file system failure as false instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(
        c_.bundle.bundlePath() + "/Contents/Library/LaunchAgents/" + kAgentPlistName, ec);
}

} // namespace pierwick
