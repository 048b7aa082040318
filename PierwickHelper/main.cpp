// PierwickHelper: started by Pierwick's launch agent, it reopens Pierwick after it ends without a
// clean quit. It takes no arguments and reads no environment of its own; it finds the app from the
// real path of its own executable.

#include "CrashRecoveryHelper.h"

#include "Pierwick/core/Logger.h"
#include "Platform/Host/DBusNotifications.h"
#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostMainLoop.h"
#include "Platform/Host/HostProcessExits.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Host/HostWorkspace.h"
#include "Platform/Host/SystemLog.h"

using namespace pierwick;

int main() {
    host::HostMainLoop loop;
    host::HostProcesses processes;
    // The bundle of the resolved executable: argument 0 says only what the starter chose to say.
    host::HostBundle ownBundle(processes.ownExecutablePath());
    // Started by the launch agent with its output on the null device: the journal or a log file is
    // where its messages are read.
    host::SystemLog log("PierwickHelper");
    Logger settings(log, "helper");
    host::HostDefaults defaults(host::HostDefaults::defaultFolder(),
                                [&](const std::string& message) { settings.error("%{public}s", {message}); });
    // The helper never listens on the bus, so nothing of it waits for the bus.
    host::DBusNotifications notifications;
    host::HostWorkspace workspace(processes, ownBundle, notifications, loop);
    host::HostProcessExits processExits(loop);

    CrashRecoveryHelper helper({.mainLoop = loop,
                                .defaults = defaults,
                                .log = log,
                                .workspace = workspace,
                                .processExits = processExits,
                                .processes = processes,
                                .ownBundle = ownBundle,
                                .exit = [&loop](int status) { loop.quit(status); }});
    helper.start();
    return loop.run();
}
