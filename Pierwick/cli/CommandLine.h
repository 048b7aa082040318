#pragma once
// The command-line mode of the app's executable: status, settings, get, set, restore and help.

#include "Pierwick/cli/TextOutput.h"
#include "Pierwick/core/UserDefaults.h"

#include "Platform/Bundle.h"
#include "Platform/ContainerPreferences.h"
#include "Platform/DistributedNotifications.h"
#include "Platform/Processes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pierwick {

struct MenuBarServices;

class CommandLine {
  public:
    struct Context {
        UserDefaults& defaults; // the app's domain, nothing registered
        platform::DistributedNotifications& notifications;
        const platform::Bundle& bundle;
        platform::Processes& processes;
        const platform::ContainerPreferences& containerPreferences;
        TextOutput& out;
        TextOutput& err;
        std::function<double()> now;       // seconds on a steady clock
        std::function<void(double)> sleep; // blocks for the given seconds
        // Menu-bar management in this process, for the restore without a running app; none: no access.
        std::function<std::unique_ptr<MenuBarServices>()> makeMenuBar = {};
    };

    static bool isCommandLineInvocation(const std::vector<std::string>& args);
    // Runs one command; returns the exit status (0, or 1 after a message on `err`).
    static int run(const std::vector<std::string>& args, Context& context);

    static platform::Value statusReport(Context& context);
    static const char* usageText();

  private:
    static int runCommand(const std::vector<std::string>& args, Context& context);
};

} // namespace pierwick
