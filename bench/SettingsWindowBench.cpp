// The app with its settings window open on an X display of its own (Xvfb and openbox, as the X11 tests
// use), as a person runs it where there is no tray:
// - what a `pierwick set` costs it: the CPU time of all its threads from the command's start until it
//   is quiet again, for `set hoverDelay` (a value the Dock page shows) and `set previewsEnabled` (a
//   feature switch, also shown there);
// - what it does while nothing changes: its wake-ups and CPU over an idle stretch (60 s unless told),
//   beside a bare Qt Widgets app on the same display over the same stretch. A wake-up is one the
//   scheduler counts: the voluntary and involuntary context switches of all the process's threads
//   (/proc/<pid>/task/*/status), so each time any thread ran counts, whatever woke it; the threads
//   that woke are listed by name;
// - its resident memory then, beside the bare app's.
// Needs a session bus (run it under dbus-run-session). Usage: settings_window_bench [rounds] [idle s]
// [executable]

#include "BenchProcess.h"
#include "x11/XDesktop.h"

using namespace pierwick;
using namespace pierwick::bench;

namespace {

// The scheduler's context switches of one thread.
long long switchesOf(const fs::path& task) {
    std::ifstream in(task / "status");
    std::string word;
    long long total = 0, n = 0;
    while (in >> word)
        if (word == "voluntary_ctxt_switches:" || word == "nonvoluntary_ctxt_switches:") {
            in >> n;
            total += n;
        }
    return total;
}

// What the scheduler counts of one thread: its context switches and its CPU time in nanoseconds.
struct ThreadCounts {
    long long switches = 0, ns = 0;
};

// The counts of each of the process's threads, by thread name and id.
std::map<std::string, ThreadCounts> threadsOf(pid_t pid) {
    std::map<std::string, ThreadCounts> all;
    for (const auto& task : entriesOf("/proc/" + std::to_string(pid) + "/task")) {
        std::string name = slurp(task / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        ThreadCounts counts{switchesOf(task), 0};
        std::ifstream(task / "schedstat") >> counts.ns;
        all[name + " (" + task.filename().string() + ")"] = counts;
    }
    return all;
}

long long total(const std::map<std::string, long long>& switches) {
    long long sum = 0;
    for (auto& [name, n] : switches)
        sum += n;
    return sum;
}

struct Idle {
    long long wakeUps = 0;
    double cpuMs = 0;
    std::map<std::string, long long> byThread;
    int threadsEnded = 0;
};

// Watches a process over an idle stretch: call `begin` at its start and `finish` at its end. A thread
// that ends meanwhile counts one wake-up (its last), and its CPU is not known.
struct IdleWatch {
    pid_t pid;
    std::map<std::string, ThreadCounts> threads;
    void begin() { threads = threadsOf(pid); }
    Idle finish() const {
        Idle idle;
        const auto now = threadsOf(pid);
        for (auto& [name, counts] : now) {
            auto before = threads.find(name);
            const ThreadCounts was = before == threads.end() ? ThreadCounts{} : before->second;
            if (counts.switches > was.switches) idle.byThread[name] = counts.switches - was.switches;
            idle.cpuMs += static_cast<double>(counts.ns - was.ns) / 1e6;
        }
        for (auto& [name, counts] : threads)
            if (!now.count(name)) {
                ++idle.threadsEnded;
                idle.byThread[name + ", ended"] = 1;
            }
        idle.wakeUps = total(idle.byThread);
        return idle;
    }
};

void printIdle(const char* who, const Idle& idle, double seconds) {
    std::printf("  %-36s %5lld wake-ups (%.1f a minute), %7.2f ms CPU%s\n", who, idle.wakeUps,
                static_cast<double>(idle.wakeUps) * 60.0 / seconds, idle.cpuMs,
                idle.threadsEnded ? " (of the threads still there)" : "");
    for (auto& [name, n] : idle.byThread)
        std::printf("      %-32s %5lld\n", name.c_str(), n);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    const double idleSeconds = argc > 2 ? std::atof(argv[2]) : 60;
    const std::string executable = argc > 3 ? argv[3] : PIERWICK_EXECUTABLE;
    if (!haveSessionBus()) return 1;
    PrivateHome home;
    const std::string link = (home.dir / "pierwick").string();
    fs::create_symlink(executable, link);

    test::XDesktop desktop{test::XDesktop::Options{1600, 900, {}, false, true}};
    if (!desktop.failure().empty()) {
        std::fprintf(stderr, "the X desktop did not start: %s\n", desktop.failure().c_str());
        return 1;
    }
    EnvironmentScope onX(
        {{"DISPLAY", desktop.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"PIERWICK_DESKTOP", std::nullopt}});

    home.seedSettings();
    RunningApp app(executable, home, false); // started as a person starts it: the settings window opens
    if (!app.running()) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    const fs::path ready = home.dir / "bare-ready";
    pid_t bare = spawn({BARE_QT_APP, ready.string()});
    FolderWatch(home.dir).until([&] { return fs::exists(ready); });
    ::usleep(2000000);
    waitQuiet(app.pid, 200);

    std::vector<double> delay, switches;
    auto measure = [&](const std::string& key, const std::string& value, std::vector<double>& cpuMs) {
        const long long before = cpuNs(app.pid);
        if (runMs({link, "set", key, value}) < 0) return false;
        waitQuiet(app.pid, 60);
        cpuMs.push_back(static_cast<double>(cpuNs(app.pid) - before) / 1e6);
        return true;
    };
    for (int i = 0; i < rounds; ++i) {
        if (!measure("hoverDelay", i % 2 ? "0.3" : "0.5", delay) ||
            !measure("previewsEnabled", i % 2 ? "true" : "false", switches)) {
            std::fprintf(stderr, "a set failed\n");
            end(bare);
            return 1;
        }
    }
    std::printf("a set reaching the app with its settings window open, Xvfb %s (%d of each, interleaved):\n",
                desktop.display().c_str(), rounds);
    std::printf("  set hoverDelay       %6.3f ms CPU (median; goal <= 1 ms)\n", median(delay));
    std::printf("  set previewsEnabled  %6.3f ms CPU (median; goal <= 1 ms)\n", median(switches));

    waitQuiet(app.pid, 500);
    IdleWatch ours{app.pid, {}}, reference{bare, {}};
    ours.begin();
    reference.begin();
    ::usleep(static_cast<useconds_t>(idleSeconds * 1e6));
    const Idle idleApp = ours.finish(), idleBare = reference.finish();
    std::printf("idle for %.0f s with the settings window open (the same stretch for both):\n", idleSeconds);
    printIdle("the app", idleApp, idleSeconds);
    printIdle("bare Qt Widgets app (no window)", idleBare, idleSeconds);
    std::printf("  goal: no wake-ups and no CPU from the app's own timers\n");
    std::printf("idle resident memory, settings window open:\n");
    std::printf("  the app                %6.1f MB (goal <= 35)\n",
                static_cast<double>(residentKB(app.pid)) / 1024.0);
    std::printf("  bare Qt Widgets app    %6.1f MB\n", static_cast<double>(residentKB(bare)) / 1024.0);
    end(bare);
    return 0;
}
