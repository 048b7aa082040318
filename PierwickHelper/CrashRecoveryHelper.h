#pragma once
// The crash-recovery helper's logic: finds the Pierwick bundle that holds the helper, opens the app
// when it is not running, watches it, and after each exit reads the app's crash flag: a clean quit
// ends the helper, a crash reopens the app, at most three times within a minute.

#include "Pierwick/core/Logger.h"
#include "Platform/Bundle.h"
#include "Platform/Defaults.h"
#include "Platform/Lifetime.h"
#include "Platform/Log.h"
#include "Platform/MainLoop.h"
#include "Platform/ProcessExits.h"
#include "Platform/Processes.h"
#include "Platform/Workspace.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class CrashRecoveryHelper {
  public:
    static constexpr const char* kAppID = "com.quillmoor.pierwick";
    static constexpr const char* kRunningKey = "crashRecovery.running";
    static constexpr int kMaxRestarts = 3;
    static constexpr double kRestartWindow = 60.0;
    static constexpr double kSettleDelay = 0.5;
    static constexpr double kReopenDelay = 1.0;
    static constexpr double kWaitInterval = 0.25;
    static constexpr int kWaitRetries = 20;

    struct Environment {
        platform::MainLoop& mainLoop;
        platform::Defaults& defaults;
        platform::Log& log;
        platform::Workspace& workspace;
        platform::ProcessExits& processExits;
        platform::Processes& processes;
        // The bundle of the helper's own resolved executable (the app's bundle when the helper is in place).
        const platform::Bundle& ownBundle;
        // Ends the program with the status; nothing of the helper runs afterwards.
        std::function<void(int)> exit;
    };

    explicit CrashRecoveryHelper(Environment environment);
    ~CrashRecoveryHelper();
    CrashRecoveryHelper(const CrashRecoveryHelper&) = delete;
    CrashRecoveryHelper& operator=(const CrashRecoveryHelper&) = delete;

    void start();

    // The application bundle: three path components above the helper's resolved executable.
    const std::string& appURL() const { return appURL_; }
    bool ended() const { return ended_; }

    // `path` with its last three components removed, lexically normalised; empty when it has too few.
    static std::string bundleAbove(const std::string& executablePath);

  private:
    std::optional<platform::RunningApplication> findApp();
    bool isOurApp(const platform::RunningApplication& app) const;
    void watch();
    void appExited();
    void handleExit();
    void openApp(std::function<void()> then);
    void waitForApp(int retries);
    bool crashRecoveryFlagIsSet();
    void schedule(double seconds, std::function<void()> work);
    // Logs the last message and ends the program.
    void end(platform::LogLevel level, const std::string& format, const std::vector<std::string>& args = {});

    Environment env_;
    Logger logger_;
    std::string appURL_;
    std::deque<double> restarts_;
    platform::ProcessExits::WatchId exitWatch_ = 0;
    platform::TimerId timer_ = 0;
    bool ended_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
