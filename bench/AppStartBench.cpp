// The app's start for a user who has seen the first-run guide: the time from exec to its first status
// snapshot in the settings file, paired run by run with a bare Qt Widgets app's exec to its running
// event loop; once started as the crash-recovery helper starts it (no window opens) and once as a
// person starts it (no tray here, so the settings window opens); for each, the CPU it used until idle
// beside the bare app's (the measure of the start that opens the settings window, which is built after
// the snapshot: all of its cost shows there). Then, for one more start of the first
// kind left idle: its resident memory and whether libcrypto and Qt Network were loaded (feed and
// feedback are off in this build, and nothing is downloaded at start).
// Measured offscreen on the simulated desktop, then, when Xvfb is installed, on an X display of its own
// (Xvfb and openbox, as the X11 tests use) where Qt draws through xcb and the window features run on
// the X11 backends; both apps there start on that display.
// Usage: app_start_bench [rounds] [executable]

#include "BenchProcess.h"
#include "x11/XDesktop.h"

using namespace pierwick;
using namespace pierwick::bench;

namespace {

struct StartFigures {
    Paired start, withSettings;
    // The CPU each start used until the app was idle, by whether it started in the background.
    std::vector<double> cpuMs[2];
    // The same of the bare Qt Widgets app, paired with each start.
    std::vector<double> bareCpuMs[2];
    long residentKB = -1;
    bool crypto = false, network = false;
    std::string desktop; // what the idle start's log says of the window features' desktop
};

// The last thing the app's log said of the window features' desktop.
std::string windowFeaturesDesktop(const PrivateHome& home) {
    const std::string log = slurp(home.dir / "state/bench.log");
    const std::string said = "indow features use the "; // "The window…" or "…: the window…"
    const size_t at = log.rfind(said);
    if (at == std::string::npos) return "not logged";
    const size_t from = at + said.size();
    return log.substr(from, log.find('\n', from) - from);
}

// Every figure, in the environment this process has now.
std::optional<StartFigures> measure(const std::string& executable, const PrivateHome& home, int rounds) {
    StartFigures f;
    // The CPU used until idle: the settings window built at start shows here even where it is made
    // after the snapshot.
    auto ours = [&](bool inBackground) {
        home.seedSettings();
        RunningApp app(executable, home, inBackground);
        if (app.running()) {
            waitQuiet(app.pid);
            f.cpuMs[inBackground].push_back(static_cast<double>(cpuNs(app.pid)) / 1e6);
        }
        return app.startMs;
    };
    auto bare = [&](bool inBackground) {
        const fs::path ready = home.dir / "bare-ready";
        fs::remove(ready);
        FolderWatch watch(home.dir);
        auto start = Clock::now();
        pid_t pid = spawn({BARE_QT_APP, ready.string()});
        double ms = pid && watch.until([&] { return fs::exists(ready); }) ? msSince(start) : -1;
        if (ms >= 0) {
            waitQuiet(pid);
            f.bareCpuMs[inBackground].push_back(static_cast<double>(cpuNs(pid)) / 1e6);
        }
        end(pid);
        return ms;
    };
    f.start = paired([&] { return ours(true); }, [&] { return bare(true); }, rounds);
    f.withSettings = paired([&] { return ours(false); }, [&] { return bare(false); }, rounds);
    if (f.start.failed || f.withSettings.failed) return std::nullopt;

    home.seedSettings();
    RunningApp idle(executable, home);
    ::usleep(2000000);
    waitQuiet(idle.pid);
    f.residentKB = residentKB(idle.pid);
    f.crypto = maps(idle.pid, "libcrypto");
    f.network = maps(idle.pid, "libQt6Network");
    f.desktop = windowFeaturesDesktop(home);
    return f;
}

// The CPU a start used until idle, beside the bare app's.
void printCpu(const StartFigures& f, bool inBackground) {
    const double ours = median(f.cpuMs[inBackground]), bare = median(f.bareCpuMs[inBackground]);
    std::printf("  CPU until idle %.1f ms, bare Qt Widgets app %.1f ms (medians): ratio %.2f%s\n", ours, bare,
                bare > 0 ? ours / bare : 0, inBackground ? "" : " (goal <= 2)");
}

void print(const std::string& where, const StartFigures& f, int rounds) {
    std::printf("app start, %s, no window (started in the background):\n", where.c_str());
    printPaired("exec to status snapshot", "bare Qt Widgets app: exec to event loop", f.start, rounds,
                "<= 2");
    printCpu(f, true);
    std::printf("app start, %s, opening the settings window:\n", where.c_str());
    printPaired("exec to status snapshot", "bare Qt Widgets app: exec to event loop", f.withSettings, rounds,
                "<= 2");
    printCpu(f, false);
    std::printf("  idle resident memory  %.1f MB (goal <= 35)\n", static_cast<double>(f.residentKB) / 1024.0);
    std::printf("  libcrypto loaded      %s (goal: no)\n", f.crypto ? "yes" : "no");
    std::printf("  Qt Network loaded     %s (goal: no)\n", f.network ? "yes" : "no");
    std::printf("  window features on    the %s\n", f.desktop.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string executable = argc > 2 ? argv[2] : PIERWICK_EXECUTABLE;
    PrivateHome home;

    auto offscreen = measure(executable, home, rounds);
    if (!offscreen) {
        std::fprintf(stderr, "a start failed (offscreen)\n");
        return 1;
    }
    print("offscreen, simulated desktop", *offscreen, rounds);

    test::XDesktop desktop{test::XDesktop::Options{1600, 900, {}, false, true}};
    if (desktop.noServer()) {
        std::printf("no X display: %s\n", desktop.failure().c_str());
        return 0;
    }
    if (!desktop.failure().empty()) {
        std::fprintf(stderr, "the X desktop did not start: %s\n", desktop.failure().c_str());
        return 1;
    }
    EnvironmentScope onX(
        {{"DISPLAY", desktop.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"PIERWICK_DESKTOP", std::nullopt}});
    auto x11 = measure(executable, home, rounds);
    if (!x11) {
        std::fprintf(stderr, "a start failed (on %s)\n", desktop.display().c_str());
        return 1;
    }
    print("Xvfb " + desktop.display() + " with openbox, X11 backends", *x11, rounds);
    return 0;
}
