// The app's start on the simulated desktop, offscreen, for a user who has seen the first-run guide: the
// time from exec to its first status snapshot in the settings file, paired run by run with a bare Qt
// Widgets app's exec to its running event loop; once started as the crash-recovery helper starts it (no
// window opens) and once as a person starts it (no tray here, so the settings window opens). Then, for
// one more start of the first kind left idle: its resident memory and whether libcrypto was loaded
// (feed and feedback are off in this build).
// Usage: app_start_bench [rounds] [executable]

#include "BenchProcess.h"

using namespace pierwick;
using namespace pierwick::bench;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string executable = argc > 2 ? argv[2] : PIERWICK_EXECUTABLE;
    PrivateHome home;

    // The CPU each start used until the app was idle: the settings window built at start shows here
    // even where it is made after the snapshot.
    std::vector<double> cpuMs[2];
    auto ours = [&](bool inBackground) {
        home.seedSettings();
        RunningApp app(executable, home, inBackground);
        if (app.running()) {
            waitQuiet(app.pid);
            cpuMs[inBackground].push_back(static_cast<double>(cpuNs(app.pid)) / 1e6);
        }
        return app.startMs;
    };
    auto bare = [&] {
        const fs::path ready = home.dir / "bare-ready";
        fs::remove(ready);
        FolderWatch watch(home.dir);
        auto start = Clock::now();
        pid_t pid = spawn({BARE_QT_APP, ready.string()});
        double ms = pid && watch.until([&] { return fs::exists(ready); }) ? msSince(start) : -1;
        end(pid);
        return ms;
    };
    Paired start = paired([&] { return ours(true); }, bare, rounds);
    Paired withSettings = paired([&] { return ours(false); }, bare, rounds);
    if (start.failed || withSettings.failed) {
        std::fprintf(stderr, "a start failed\n");
        return 1;
    }

    home.seedSettings();
    RunningApp idle(executable, home);
    ::usleep(2000000);
    waitQuiet(idle.pid);
    const long rss = residentKB(idle.pid);
    const bool crypto = maps(idle.pid, "libcrypto");

    std::printf("app start, offscreen, simulated desktop, no window (started in the background):\n");
    printPaired("exec to status snapshot", "bare Qt Widgets app: exec to event loop", start, rounds, "<= 2");
    std::printf("  CPU until idle %.1f ms (median)\n", median(cpuMs[1]));
    std::printf("app start, offscreen, simulated desktop, opening the settings window:\n");
    printPaired("exec to status snapshot", "bare Qt Widgets app: exec to event loop", withSettings, rounds,
                "none; reported");
    std::printf("  CPU until idle %.1f ms (median)\n", median(cpuMs[0]));
    std::printf("  idle resident memory  %.1f MB (goal <= 35)\n", static_cast<double>(rss) / 1024.0);
    std::printf("  libcrypto loaded      %s (goal: no)\n", crypto ? "yes" : "no");
    return 0;
}
