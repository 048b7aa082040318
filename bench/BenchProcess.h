#pragma once
// What the benchmarks that run real processes share: private folders, timed runs, medians of paired
// runs (A B A B …, so drift of the machine moves both sides alike), and the app running in the
// background on the simulated desktop.

#include "Platform/Host/HostDefaults.h"
#include "support/EnvironmentScope.h"
#include "support/FileReading.h"
#include "support/PrivateFolders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pierwick::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using test::entriesOf;
using test::slurp;

// Starts `argv` with standard output and error on the null device; 0 when it could not start.
inline pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The wall time of one run in milliseconds; negative when it failed.
inline double runMs(const std::vector<std::string>& argv) {
    auto start = Clock::now();
    pid_t pid = spawn(argv);
    if (!pid) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = msSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs `a` and `b` in turn `rounds` times; the medians of each, in milliseconds.
struct Paired {
    double a = 0, b = 0;
    bool failed = false;
    double ratio() const { return b > 0 ? a / b : 0; }
};
inline Paired paired(const std::function<double()>& a, const std::function<double()>& b, int rounds) {
    std::vector<double> as, bs;
    for (int i = 0; i < rounds; ++i) {
        double x = a(), y = b();
        if (x < 0 || y < 0) return {0, 0, true};
        as.push_back(x);
        bs.push_back(y);
    }
    return {median(as), median(bs), false};
}

inline void printPaired(const char* a, const char* b, const Paired& p, int rounds, const char* goal) {
    std::printf(
        "  %-44s %8.3f ms\n  %-44s %8.3f ms\n  ratio %.2f (goal %s; medians of %d interleaved pairs)\n", a,
        p.a, b, p.b, p.ratio(), goal, rounds);
}

// Whether this process has a session bus, as the benches that announce settings changes need; says
// how to get one when it has none.
inline bool haveSessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    std::fprintf(stderr, "no session bus: run this under dbus-run-session\n");
    return false;
}

// A temporary home: settings, runtime, cache, state and config folders of its own, set in this
// process's environment so every program it starts uses them. Removed at the end.
struct PrivateHome {
    fs::path dir;
    PrivateHome() {
        char tmpl[] = "/tmp/pierwick-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        for (auto sub : {"prefs", "run", "cache", "state", "config", "data"})
            fs::create_directories(dir / sub);
        test::usePrivateFolders(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("PIERWICK_LOG_FILE", (dir / "state/bench.log").c_str(), 1);
    }
    ~PrivateHome() { fs::remove_all(dir); }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    fs::path settingsFile() const { return dir / "prefs/com.quillmoor.pierwick.plist"; }
    // A settings file of a user who has seen the first-run guide: the app starts without a window.
    void seedSettings() const {
        fs::remove(settingsFile());
        host::HostDefaults(settingsFile().parent_path().string())
            .setValues("com.quillmoor.pierwick", {{"hasCompletedOnboarding", platform::Value(true)}});
    }
};

using test::EnvironmentScope;

// Ends a started process: SIGTERM, then SIGKILL after two seconds; reaps it.
inline void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Nanoseconds of CPU the process's threads have used (the scheduler's own account).
inline long long cpuNs(pid_t pid) {
    long long total = 0;
    for (const auto& task : entriesOf("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(task / "schedstat");
        long long ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

// Waits until the process has used no CPU for `quietMs`, at most `limitMs`.
inline void waitQuiet(pid_t pid, int quietMs = 40, int limitMs = 3000) {
    auto start = Clock::now();
    long long last = cpuNs(pid);
    auto since = Clock::now();
    while (msSince(start) < limitMs) {
        ::usleep(5000);
        long long now = cpuNs(pid);
        if (now != last) {
            last = now;
            since = Clock::now();
        } else if (msSince(since) >= quietMs) {
            return;
        }
    }
}

// Kilobytes of the process's resident memory (VmRSS).
inline long residentKB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (in >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
    return -1;
}

// Whether a library whose file name contains `name` is mapped into the process.
inline bool maps(pid_t pid, const std::string& name) {
    return slurp("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

// Watches a folder for files written or renamed into it; set up before the writer starts.
class FolderWatch {
  public:
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits until `ready()` holds, asking again after each write; false after `limitMs`.
    bool until(const std::function<bool()>& ready, int limitMs = 10000) {
        auto start = Clock::now();
        while (!ready()) {
            int left = limitMs - static_cast<int>(msSince(start));
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) > 0) drain();
        }
        return true;
    }
    // Renames into the folder of a file called `name` since the last call.
    int renamesOf(const std::string& name) {
        drain();
        int n = renames_[name];
        renames_.clear();
        return n;
    }

  private:
    void drain() {
        alignas(inotify_event) char buf[8192];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0)
            for (char* at = buf; at < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(at);
                if ((e->mask & IN_MOVED_TO) && e->len) ++renames_[e->name];
                at += sizeof(inotify_event) + e->len;
            }
    }
    int fd_;
    std::map<std::string, int> renames_;
};

// The app started with the settings of `home`; `startMs` is the time from its start to its first status
// snapshot in the settings file. Started as the crash-recovery helper starts it (in the background) it
// opens no window; else, on a desktop without a tray, it opens its settings window.
struct RunningApp {
    pid_t pid = 0;
    double startMs = -1;
    // `wrapper`: a program that runs the app (a valgrind tool), given before the app's path.
    RunningApp(const std::string& executable, const PrivateHome& home, bool inBackground = true,
               std::vector<std::string> wrapper = {}) {
        FolderWatch watch(home.settingsFile().parent_path());
        if (inBackground) ::setenv("PIERWICK_OPENED_IN_BACKGROUND", "1", 1);
        auto start = Clock::now();
        const int limitMs = wrapper.empty() ? 10000 : 180000;
        wrapper.push_back(executable);
        pid = spawn(wrapper);
        ::unsetenv("PIERWICK_OPENED_IN_BACKGROUND");
        if (pid &&
            watch.until(
                [&] { return slurp(home.settingsFile()).find("status.snapshot") != std::string::npos; },
                limitMs))
            startMs = msSince(start);
    }
    ~RunningApp() { end(pid); }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;
    bool running() const { return startMs >= 0; }
};

} // namespace pierwick::bench
