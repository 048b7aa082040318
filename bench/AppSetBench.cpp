// What a `pierwick set` costs the running app: the CPU time of all its threads from the command's start
// until it is quiet again, and the writes of the settings file it makes in answer (renames into the
// settings folder beyond the command's own). Measured for `set hoverDelay` (no feature switch: no
// write expected) and `set previewsEnabled` (a switch: one status snapshot expected).
// Needs a session bus (run it under dbus-run-session). Usage: app_set_bench [rounds] [executable]

#include "BenchProcess.h"

using namespace pierwick;
using namespace pierwick::bench;

namespace {

struct Costs {
    std::vector<double> cpuMs;
    int writes = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    const std::string executable = argc > 2 ? argv[2] : PIERWICK_EXECUTABLE;
    if (!haveSessionBus()) return 1;
    PrivateHome home;
    home.seedSettings();
    const std::string link = (home.dir / "pierwick").string();
    fs::create_symlink(executable, link);
    RunningApp app(executable, home);
    if (!app.running()) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    ::usleep(1000000);
    waitQuiet(app.pid);

    FolderWatch watch(home.settingsFile().parent_path());
    const std::string plist = home.settingsFile().filename().string();
    auto measure = [&](const std::string& key, const std::string& value, Costs& costs) {
        watch.renamesOf(plist);
        const long long before = cpuNs(app.pid);
        if (runMs({link, "set", key, value}) < 0) return false;
        waitQuiet(app.pid, 60);
        costs.cpuMs.push_back(static_cast<double>(cpuNs(app.pid) - before) / 1e6);
        costs.writes += watch.renamesOf(plist) - 1;
        return true;
    };
    Costs delay, switches;
    for (int i = 0; i < rounds; ++i) {
        if (!measure("hoverDelay", i % 2 ? "0.3" : "0.5", delay) ||
            !measure("previewsEnabled", i % 2 ? "true" : "false", switches)) {
            std::fprintf(stderr, "a set failed\n");
            return 1;
        }
    }
    std::printf("a set reaching the running app (%d of each, interleaved):\n", rounds);
    std::printf(
        "  set hoverDelay       %6.3f ms CPU (median), %.2f writes per set (goal <= 1 ms, 0 writes)\n",
        median(delay.cpuMs), static_cast<double>(delay.writes) / rounds);
    std::printf(
        "  set previewsEnabled  %6.3f ms CPU (median), %.2f writes per set (goal <= 1 ms, 1: the snapshot)\n",
        median(switches.cpuMs), static_cast<double>(switches.writes) / rounds);
    return 0;
}
