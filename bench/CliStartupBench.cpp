// How fast the command line answers, run as people run it: through a link named `pierwick`, each run a
// fresh process, paired run by run with its reference:
//   get     against `git config --file F --get a.b`
//   set     against `git config --file F a.b 0.5` (a locked write and rename; F beside the settings), on
//           the session bus this runs on (if any), and with no bus at all (no address, no bus socket in
//           the runtime folder, no X display)
//   status  against get, with the app running and 1,000 more processes in the system
// get and set without a bus are also counted in instructions (callgrind, when valgrind is installed),
// which the machine's load does not move, in the C locale, where git does the least.
// Usage: cli_startup_bench [rounds] [executable]

#include "BenchProcess.h"
#include "InstructionCount.h"

using namespace pierwick;
using namespace pierwick::bench;

namespace {

// Processes that only wait, to fill the process table; ended when this goes.
struct IdleProcesses {
    std::vector<pid_t> pids;
    explicit IdleProcesses(int count) {
        for (int i = 0; i < count; ++i) {
            pid_t pid = ::fork();
            if (pid == 0) {
                ::pause();
                ::_exit(0);
            }
            if (pid > 0) pids.push_back(pid);
        }
    }
    ~IdleProcesses() {
        for (pid_t pid : pids)
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
    }
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string executable = argc > 2 ? argv[2] : PIERWICK_EXECUTABLE;
    PrivateHome home;
    const std::string link = (home.dir / "pierwick").string();
    fs::create_symlink(executable, link);
    const std::string config = (home.dir / "config.ini").string();
    std::ofstream(config) << "[core]\n\tk = 0.5\n";
    const std::string git = "/usr/bin/git";

    // A settings file like a user's; no window at the app's start.
    home.seedSettings();
    if (runMs({link, "set", "hoverDelay", "0.5", "thumbnailWidth", "220", "previewsEnabled", "true",
               "dragModifiers", "control,option", "middleClickAction", "newWindow"}) < 0) {
        std::fprintf(stderr, "could not prepare the settings file\n");
        return 1;
    }

    const std::vector<std::string> getArgs = {link, "get", "hoverDelay"},
                                   setArgs = {link, "set", "hoverDelay", "0.5"};
    const std::vector<std::string> gitGetArgs = {git, "config", "--file", config, "--get", "core.k"},
                                   gitSetArgs = {git, "config", "--file", config, "core.k", "0.5"};
    auto get = [&] { return runMs(getArgs); };
    Paired gets = paired(
        get, [&] { return runMs(gitGetArgs); }, rounds);
    const bool onBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
    Paired sets = paired([&] { return runMs(setArgs); }, [&] { return runMs(gitSetArgs); }, rounds);

    // No bus to announce to: the private runtime folder holds no bus socket.
    Paired quietSets, getCounts, setCounts;
    const int countRounds = 3;
    {
        EnvironmentScope noBus({{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"DISPLAY", std::nullopt}});
        quietSets = paired([&] { return runMs(setArgs); }, [&] { return runMs(gitSetArgs); }, rounds);
        // git's count moves with the locale (it looks its name up); the C locale is its cheapest.
        EnvironmentScope plainLocale({{"LC_ALL", std::string("C")}});
        const fs::path record = home.dir / "callgrind.out";
        auto count = [&](const std::vector<std::string>& argv) {
            return [&argv, &record] { return instructionCount(argv, record); };
        };
        getCounts = paired(count(getArgs), count(gitGetArgs), countRounds);
        setCounts = paired(count(setArgs), count(gitSetArgs), countRounds);
    }

    if (gets.failed || sets.failed || quietSets.failed) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("command line through a link named pierwick:\n");
    printPaired("pierwick get hoverDelay", "git config --file F --get core.k", gets, rounds, "<= 0.8");
    printPaired(onBus ? "pierwick set hoverDelay 0.5, session bus"
                      : "pierwick set hoverDelay 0.5, no bus address",
                "git config --file F core.k 0.5", sets, rounds, "<= 1.5");
    printPaired("pierwick set hoverDelay 0.5, no bus, no DISPLAY", "git config --file F core.k 0.5",
                quietSets, rounds, "<= 1.2");
    if (getCounts.failed || setCounts.failed) {
        std::printf("instructions not counted: %s\n",
                    valgrindProgram().empty() ? "valgrind is not installed" : "a run failed");
    } else {
        std::printf("instructions of the whole process, loader included (no bus, no DISPLAY, LC_ALL=C):\n");
        printInstructions("pierwick get hoverDelay", "git config --file F --get core.k", getCounts,
                          countRounds, "<= 0.8");
        printInstructions("pierwick set hoverDelay 0.5", "git config --file F core.k 0.5", setCounts,
                          countRounds, "<= 1.2");
    }
    std::fflush(stdout);

    RunningApp app(executable, home);
    if (!app.running()) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    IdleProcesses crowd(1000);
    Paired status = paired([&] { return runMs({link, "status"}); }, get, rounds);
    if (status.failed) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    printPaired("pierwick status (app running, +1000 processes)", "pierwick get hoverDelay", status, rounds,
                "<= 1.2");
    return 0;
}
