/*
 * Runs as a chain of main-loop steps, each of which starts the next or ends the program. An app
 * found at the start is watched at once; otherwise it is opened and looked for until it appears.
 * Its exit leads, after a short delay, to a reading of the crash flag, and from there to the end
 * or to another opening and wait. One exit watch and one timer at most are pending, and ending
 * cancels both.
 */
#include "CrashRecoveryHelper.h"

#include <filesystem>

namespace pierwick {

using platform::LogLevel;

namespace {

// Works on the text alone: "/A/P.app/" becomes "/A/P.app", "/" stays, and symbolic links are not
// resolved.
std::string standardised(const std::string& path) {
    if (path.empty()) return {};
    std::string out = std::filesystem::path(path).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

CrashRecoveryHelper::CrashRecoveryHelper(Environment environment)
    : env_(std::move(environment)), logger_(env_.log, "helper") {}

CrashRecoveryHelper::~CrashRecoveryHelper() {
    if (exitWatch_) env_.processExits.cancel(exitWatch_);
    if (timer_) env_.mainLoop.cancel(timer_);
}

// "/A/P.app/Contents/Helpers/H" gives "/A/P.app"; "/a/b/c" ends at the root and gives an empty
// string, as does a relative path.
std::string CrashRecoveryHelper::bundleAbove(const std::string& executablePath) {
    if (executablePath.empty() || executablePath[0] != '/') return {};
    std::filesystem::path p = std::filesystem::path(standardised(executablePath));
    for (int i = 0; i < 3; ++i) {
        if (!p.has_relative_path()) return {};
        p = p.parent_path();
    }
    return p.has_relative_path() ? p.string() : std::string();
}

void CrashRecoveryHelper::start() {
    // The real executable, never argument 0: whoever starts the helper cannot point it elsewhere.
    const std::string own = env_.processes.ownExecutablePath();
    appURL_ = bundleAbove(own);
    if (appURL_.empty()) {
        end(LogLevel::Error, "PierwickHelper can't tell where it is; stopping.");
        return;
    }
    // Only ever open the bundle that holds this helper, and only when it is Pierwick's.
    if (env_.ownBundle.bundleIdentifier() != std::optional<std::string>(kAppID) ||
        standardised(env_.ownBundle.bundlePath()) != appURL_) {
        end(LogLevel::Error, "PierwickHelper isn't inside the Pierwick bundle (%{public}s); stopping.",
            {appURL_});
        return;
    }
    // The first opening is not entered in the restart list, so it doesn't count towards the limit.
    if (findApp())
        watch();
    else
        openApp([this] { waitForApp(kWaitRetries); });
}

std::optional<platform::RunningApplication> CrashRecoveryHelper::findApp() {
    // The helper lives in the app's bundle, so the workspace may list it too; it is never the app.
    const int self = env_.processes.ownPid();
    const auto apps = env_.workspace.runningApplications(kAppID);
    // A live process from this very bundle comes first; only without one is another process with
    // the same identifier accepted.
    for (auto& app : apps)
        if (app.pid != self && isOurApp(app)) return app;
    for (auto& app : apps)
        if (app.pid != self && !app.terminated) return app;
    return std::nullopt;
}

bool CrashRecoveryHelper::isOurApp(const platform::RunningApplication& app) const {
    if (app.terminated || app.bundlePath.empty()) return false;
    return standardised(app.bundlePath) == appURL_;
}

void CrashRecoveryHelper::watch() {
    auto app = findApp();
    if (!app) {
        end(LogLevel::Error, "Pierwick isn't running and couldn't be opened; stopping.");
        return;
    }
    if (exitWatch_) env_.processExits.cancel(exitWatch_);
    exitWatch_ = env_.processExits.watch(app->pid, life_.guard([this] { appExited(); }));
    // No watch means the process is already gone.
    if (!exitWatch_) {
        appExited();
        return;
    }
    // The app may have ended between the lookup and the registration, so it is looked up once
    // more.
    if (auto now = env_.workspace.application(app->pid); !now || now->terminated) appExited();
}

void CrashRecoveryHelper::appExited() {
    // When the call comes from the check in watch(), the watch could still fire; cancelling it
    // keeps one exit from being handled twice.
    if (exitWatch_) env_.processExits.cancel(exitWatch_);
    exitWatch_ = 0;
    schedule(kSettleDelay, [this] { handleExit(); });
}

void CrashRecoveryHelper::handleExit() {
    if (!crashRecoveryFlagIsSet()) {
        end(LogLevel::Notice, "Pierwick quit; stopping.");
        return;
    }
    // The monotonic clock, so that setting the system clock cannot lift the limit.
    const double now = env_.mainLoop.nowMonotonic();
    // The oldest time is at the front. After exits at 0, 10 and 20 seconds, one at 30 makes four
    // and ends the helper; at 60 instead, the entry for 0 is dropped and the app is reopened.
    while (!restarts_.empty() && !(now - restarts_.front() < kRestartWindow))
        restarts_.pop_front();
    restarts_.push_back(now);
    if (restarts_.size() <= static_cast<size_t>(kMaxRestarts)) {
        logger_.notice("Pierwick stopped unexpectedly; reopening it.");
        schedule(kReopenDelay, [this] { openApp([this] { waitForApp(kWaitRetries); }); });
        return;
    }
    end(LogLevel::Error, "Pierwick stopped unexpectedly 3 times in a minute; not reopening it again.");
}

bool CrashRecoveryHelper::crashRecoveryFlagIsSet() {
    env_.defaults.synchronize(kAppID);
    auto value = env_.defaults.value(kAppID, kRunningKey);
    // A missing or non-Boolean flag counts as a clean quit, so the helper ends rather than
    // reopens.
    if (!value || !value->isBool()) return false;
    return *value->asBool();
}

void CrashRecoveryHelper::openApp(std::function<void()> then) {
    if (!env_.workspace.openApplication(appURL_, false))
        logger_.error("Couldn't open Pierwick: %{public}s",
                      {"the application at " + appURL_ + " could not be started"});
    // The next step runs even when opening failed: the wait that follows decides whether the app
    // is there.
    env_.mainLoop.post(life_.guard(std::move(then)));
}

void CrashRecoveryHelper::waitForApp(int retries) {
    if (findApp()) {
        watch();
        return;
    }
    // Starting from 20 retries this makes 21 lookups over about 5 seconds before giving up.
    if (retries < 1) {
        end(LogLevel::Error, "Pierwick didn't open; stopping.");
        return;
    }
    schedule(kWaitInterval, [this, retries] { waitForApp(retries - 1); });
}

void CrashRecoveryHelper::schedule(double seconds, std::function<void()> work) {
    if (ended_) return;
    // There is room for one timer id, so a new step may be scheduled only when no other is
    // pending.
    timer_ = env_.mainLoop.after(seconds, life_.guard([this, work = std::move(work)] {
        // Cleared before the work, which may schedule the next step and store its id here.
        timer_ = 0;
        work();
    }));
}

void CrashRecoveryHelper::end(LogLevel level, const std::string& format,
                              const std::vector<std::string>& args) {
    if (ended_) return;
    logger_.log(level, format, args);
    ended_ = true;
    if (exitWatch_) env_.processExits.cancel(exitWatch_);
    exitWatch_ = 0;
    if (timer_) env_.mainLoop.cancel(timer_);
    timer_ = 0;
    // The status is 0 after errors too, so only the log tells the outcomes apart. Callers must
    // return after this call.
    env_.exit(0);
}

} // namespace pierwick
