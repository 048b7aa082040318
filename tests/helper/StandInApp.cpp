// A stand-in for Pierwick in the helper's multi-process tests, placed at a test bundle's
// Contents/MacOS/Pierwick. Like the app it checks in as its bundle's application, marks its run as
// unclean, and on a quit request (SIGTERM) marks a clean quit and ends. It appends its pid to the
// file named by $PIERWICK_STANDIN_PIDS so the test can end it.

#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostProcesses.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace pierwick;

int main() {
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigprocmask(SIG_BLOCK, &quit, nullptr);

    host::HostProcesses processes;
    if (!processes.holdMarker("com.quillmoor.pierwick.app")) return 1;
    host::HostDefaults defaults(host::HostDefaults::defaultFolder());
    defaults.setValue("com.quillmoor.pierwick", "crashRecovery.running", platform::Value(true));
    if (const char* pids = std::getenv("PIERWICK_STANDIN_PIDS"))
        std::ofstream(pids, std::ios::app) << ::getpid() << "\n";

    int received = 0;
    sigwait(&quit, &received);
    defaults.setValue("com.quillmoor.pierwick", "crashRecovery.running", platform::Value(false));
    defaults.synchronize("com.quillmoor.pierwick");
    return 0;
}
