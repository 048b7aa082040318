// The Pierwick executable: runs the command-line mode, or loads the Qt application and starts it. The
// main bundle is found from the resolved executable path when the process was started through a link
// outside its bundle, so it re-executes itself only when no bundle can be found at all.
// This file and everything it links stay free of Qt, so a command-line run starts in a millisecond.

#include "Pierwick/cli/CommandLine.h"
#include "Pierwick/core/ValueText.h"
#include "Pierwick/menubar/MenuBarServices.h"

#include "Platform/Host/DBusNotifications.h"
#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostContainerPreferences.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostFileAccess.h"
#include "Platform/Host/HostMainLoop.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Host/HostWorkspace.h"
#include "Platform/Host/StderrLog.h"
#include "Platform/Host/UserFolders.h"

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

using namespace pierwick;

namespace {

int runCommandLine(const std::vector<std::string>& args, const platform::Bundle& bundle,
                   platform::Processes& processes) {
    // One command reads the file once; only a synchronize (restore's wait) or a write looks again.
    host::HostDefaults store(
        host::HostDefaults::defaultFolder(),
        [](const std::string& message) {
            TextOutput err(STDERR_FILENO);
            err << "pierwick: " << ValueText::printable(message) << "\n";
            err.flush();
        },
        host::HostDefaults::Freshness::onSynchronize);
    UserDefaults defaults(store);
    host::DBusNotifications notifications;
    host::HostContainerPreferences containers;
    // Made only for a restore without a running app.
    std::optional<host::HostMainLoop> loop;
    std::optional<host::HostWorkspace> workspace;
    host::HostFileAccess files;
    host::StderrLog log;
    auto makeMenuBar = [&]() -> std::unique_ptr<MenuBarServices> {
        loop.emplace();
        workspace.emplace(processes, bundle, notifications, *loop);
        return std::make_unique<MenuBarServices>(
            MenuBarContext{.defaults = defaults,
                           .containers = containers,
                           .files = files,
                           .workspace = *workspace,
                           .bundle = bundle,
                           .processes = processes,
                           .mainLoop = *loop,
                           .log = log,
                           .backupFolder = MenuBarServices::backupFolderIn(host::UserFolders::dataHome()),
                           .hiderEnabled = [&] { return defaults.boolForKey("menuBarHiderEnabled"); },
                           .beep = {}});
    };
    TextOutput out(STDOUT_FILENO), err(STDERR_FILENO);
    CommandLine::Context context{
        .defaults = defaults,
        .notifications = notifications,
        .bundle = bundle,
        .processes = processes,
        .containerPreferences = containers,
        .out = out,
        .err = err,
        .now =
            [] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            },
        .sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); },
        .makeMenuBar = makeMenuBar};
    return CommandLine::run(args, context);
}

// Loads the Qt application from the bundle's Frameworks folder and runs it.
int runApplication(int argc, char** argv, const platform::Bundle& bundle) {
    const std::string library = bundle.privateFrameworksPath() + "/libPierwickApp.so";
    // Lazy binding, as a program linked to Qt gets: only the functions a run calls are bound.
    void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Pierwick: can't load the application (%s)\n", ::dlerror());
        return 1;
    }
    using Main = int (*)(int, char**);
    auto appMain = reinterpret_cast<Main>(::dlsym(handle, "pierwick_app_main"));
    if (!appMain) {
        std::fprintf(stderr, "Pierwick: the application library has no entry\n");
        return 1;
    }
    return appMain(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    host::HostProcesses processes;
    host::HostBundle bundle(host::HostBundle::mainExecutablePath());

    std::string path = bundle.executablePath();
    if (path.empty() && !args.empty()) path = args[0];
    if (!path.empty()) {
        std::string resolved = processes.resolvePath(path);
        // Started through a link and still without a bundle: run the resolved path, with the same arguments.
        if (!resolved.empty() && resolved != path && !bundle.bundleIdentifier())
            processes.exec(resolved, args);
    }

    if (CommandLine::isCommandLineInvocation(args)) return runCommandLine(args, bundle, processes);
    return runApplication(argc, argv, bundle);
}
