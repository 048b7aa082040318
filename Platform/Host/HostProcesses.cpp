#include "HostProcesses.h"

#include "FileContents.h"
#include "PrivateFolder.h"
#include "UserFolders.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace pierwick::host {

namespace {

std::vector<char*> argv(const std::string& path, const std::vector<std::string>& args,
                        std::vector<std::string>& keep) {
    keep.clear();
    keep.push_back(path);
    keep.insert(keep.end(), args.begin(), args.end());
    std::vector<char*> out;
    for (auto& s : keep)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// This process's environment with `entries` ("NAME=value") over it, as an envp array into `keep`.
std::vector<char*> environmentWith(const std::vector<std::string>& entries, std::vector<std::string>& keep) {
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    keep.clear();
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& added : entries)
            replaced = replaced || name(added) == name(entry);
        if (!replaced) keep.push_back(std::move(entry));
    }
    keep.insert(keep.end(), entries.begin(), entries.end());
    std::vector<char*> out;
    for (auto& s : keep)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

double seconds(const timespec& t) {
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The latest moment the process can have started, from /proc/<pid>/stat (field 22: whole clock ticks
// after boot, cut down).
double startTimeOf(const std::string& pid, const HostProcesses::BootTime& boot) {
    const std::string stat = fileContents("/proc/" + pid + "/stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields from the third on are separated by single spaces after the command's closing parenthesis.
    size_t at = close + 1;
    for (int field = 3; field <= 22; ++field) {
        if (at >= stat.size() || stat[at] != ' ') return 0;
        ++at;
        if (field == 22) {
            const double ticks = std::strtod(stat.c_str() + at, nullptr);
            return boot.earliest + boot.spread + (ticks + 1) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
        at = stat.find(' ', at);
    }
    return 0;
}

int openMarker(const std::string& name) {
    std::string folder = HostProcesses::runtimeFolder();
    if (folder.empty() || name.find('/') != std::string::npos) return -1;
    return ::open((folder + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// What /proc tells of the process `pid` (its folder's name); empty when it has gone.
std::optional<platform::ProcessInfo> processInfo(const char* pid, const HostProcesses::BootTime& boot) {
    std::string base = std::string("/proc/") + pid;
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0) return std::nullopt;
    platform::ProcessInfo info;
    info.pid = std::atoi(pid);
    info.uid = st.st_uid;
    char buf[PATH_MAX];
    ssize_t n = ::readlink((base + "/exe").c_str(), buf, sizeof buf - 1);
    if (n > 0) info.executablePath.assign(buf, static_cast<size_t>(n));
    info.startTime = startTimeOf(pid, boot);
    return info;
}

// A whole-file write lock, the marker's form of being held.
struct flock wholeFile() {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return fl;
}

} // namespace

HostProcesses::BootTime HostProcesses::clockBootTime() {
    // The boot time is the real time less the time since boot, at one moment: the time since boot
    // is read between two readings of the real time.
    timespec before{}, sinceBoot{}, after{};
    ::clock_gettime(CLOCK_REALTIME, &before);
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    ::clock_gettime(CLOCK_REALTIME, &after);
    return {seconds(before) - seconds(sinceBoot), seconds(after) - seconds(before)};
}

struct HostProcesses::MarkerWait {
    std::mutex lock;
    std::condition_variable settled;
    int fd = -1;
    bool granted = false, failed = false;
    // Set when the HostProcesses goes: the thread then lets go of whatever it gets.
    bool abandoned = false;
};

HostProcesses::~HostProcesses() {
    for (auto& [name, wait] : waits_) {
        std::lock_guard guard(wait->lock);
        wait->abandoned = true;
        if (wait->granted || wait->failed) ::close(wait->fd);
    }
}

int HostProcesses::ownPid() const {
    return static_cast<int>(::getpid());
}
unsigned HostProcesses::ownUid() const {
    return ::getuid();
}
std::string HostProcesses::ownExecutablePath() const {
    return resolvePath("/proc/self/exe");
}

std::vector<platform::ProcessInfo> HostProcesses::list() const {
    std::vector<platform::ProcessInfo> out;
    DIR* dir = ::opendir("/proc");
    if (!dir) return out;
    const BootTime boot = bootTime_();
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (*end || pid <= 0) continue;
        if (auto info = processInfo(e->d_name, boot)) out.push_back(std::move(*info));
    }
    ::closedir(dir);
    return out;
}

std::optional<platform::ProcessInfo> HostProcesses::process(int pid) const {
    if (pid <= 0) return std::nullopt;
    return processInfo(std::to_string(pid).c_str(), bootTime_());
}

std::string HostProcesses::resolvePath(const std::string& path) const {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

void HostProcesses::exec(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> keep;
    auto v = argv(args.empty() ? path : args[0], {args.begin() + (args.empty() ? 0 : 1), args.end()}, keep);
    ::execv(path.c_str(), v.data());
}

platform::ChildResult HostProcesses::run(const std::string& path, const std::vector<std::string>& args,
                                         double timeoutSeconds) {
    platform::ChildResult result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    std::vector<std::string> keep;
    auto v = argv(path, args, keep);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    if (pid == 0) {
        ::dup2(out[1], 1);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 2);
        }
        ::execv(path.c_str(), v.data());
        ::_exit(127);
    }
    ::close(out[1]);
    result.started = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    char buf[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (result.timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!result.timedOut && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
        result.started = result.exitStatus != 127 || !result.output.empty();
    }
    return result;
}

std::optional<int> HostProcesses::spawn(const std::string& path, const std::vector<std::string>& args,
                                        const std::vector<std::string>& environment) {
    // Started through an intermediate process that ends at once, so the program is never our child:
    // nothing is left for us to reap when it ends.
    std::vector<std::string> keep;
    auto v = argv(path, args, keep);
    // The environment is made here: after a fork only async-signal-safe calls are allowed.
    std::vector<std::string> keepEnv;
    auto envp = environmentWith(environment, keepEnv);
    int pidPipe[2], execPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0) return std::nullopt;
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return std::nullopt;
    }
    pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        pid_t program = ::fork();
        if (program == 0) {
            int devnull = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3 && devnull >= 0; ++fd)
                ::dup2(devnull, fd);
            ::execve(path.c_str(), v.data(), envp.data());
            char failed = 1;
            (void)!::write(execPipe[1], &failed, 1);
            ::_exit(127);
        }
        (void)!::write(pidPipe[1], &program, sizeof program);
        ::_exit(0);
    }
    ::close(pidPipe[1]);
    ::close(execPipe[1]);
    pid_t program = -1;
    char failed = 0;
    bool ok = middle > 0 && ::read(pidPipe[0], &program, sizeof program) == sizeof program && program > 0;
    // The exec pipe closes without a byte when the program started.
    if (ok) ok = ::read(execPipe[0], &failed, 1) == 0;
    if (middle > 0)
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    ::close(pidPipe[0]);
    ::close(execPipe[0]);
    if (!ok) return std::nullopt;
    return static_cast<int>(program);
}

bool HostProcesses::signal(int pid, int signalNumber) {
    return ::kill(pid, signalNumber) == 0;
}

std::string HostProcesses::runtimeFolderPath() {
    // The session's runtime folder is the user's own and local; without one, a folder under the
    // user's cache folder, which no other user can create first (a shared temporary folder could be).
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') return std::string(r) + "/pierwick";
    if (std::string cache = UserFolders::cacheHome(); !cache.empty()) return cache + "/Pierwick/run";
    return {};
}

std::string HostProcesses::runtimeFolder(std::string* problem) {
    const std::string base = runtimeFolderPath();
    // Only a folder of our own that nobody else can change is safe to keep markers in.
    if (auto refused = PrivateFolder::make(base)) {
        if (problem) *problem = *refused;
        return {};
    }
    return base;
}

bool HostProcesses::collectWait(const std::string& name) {
    auto wait = waits_.at(name);
    std::lock_guard guard(wait->lock);
    if (wait->granted)
        held_[name] = wait->fd;
    else if (wait->failed)
        ::close(wait->fd);
    else
        return false;
    waits_.erase(name);
    return held_.count(name) > 0;
}

bool HostProcesses::holdMarker(const std::string& name) {
    if (held_.count(name)) return true;
    if (waits_.count(name)) {
        if (collectWait(name)) return true;
        if (waits_.count(name)) return false; // still held by another process
    }
    int fd = openMarker(name);
    if (fd < 0) return false;
    struct flock fl = wholeFile();
    if (::fcntl(fd, F_SETLK, &fl) != 0) {
        ::close(fd);
        return false;
    }
    held_[name] = fd; // the descriptor stays open, and the lock held, until the process ends
    return true;
}

bool HostProcesses::awaitMarker(const std::string& name, double seconds) {
    if (holdMarker(name)) return true;
    auto& wait = waits_[name];
    if (!wait) {
        const int fd = openMarker(name);
        if (fd < 0) {
            waits_.erase(name);
            return false;
        }
        wait = std::make_shared<MarkerWait>();
        wait->fd = fd;
        std::thread([wait] {
            // Signals are for the main thread; this one only waits for the lock.
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            struct flock fl = wholeFile();
            int result;
            while ((result = ::fcntl(wait->fd, F_SETLKW, &fl)) != 0 && errno == EINTR) {
            }
            std::lock_guard guard(wait->lock);
            if (wait->abandoned) {
                ::close(wait->fd);
                return;
            }
            (result == 0 ? wait->granted : wait->failed) = true;
            wait->settled.notify_all();
        }).detach();
    }
    {
        std::unique_lock guard(wait->lock);
        wait->settled.wait_for(guard, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                               [&] { return wait->granted || wait->failed; });
    }
    return collectWait(name);
}

std::optional<int> HostProcesses::markerHolder(const std::string& name) const {
    if (held_.count(name)) return std::nullopt;
    // While a wait is under way its descriptor asks: another one, closed, would let go of the lock.
    auto wait = waits_.find(name);
    const int fd = wait != waits_.end() ? wait->second->fd : openMarker(name);
    if (fd < 0) return std::nullopt;
    struct flock fl = wholeFile();
    std::optional<int> holder;
    if (::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) holder = static_cast<int>(fl.l_pid);
    if (wait == waits_.end()) ::close(fd);
    return holder;
}

} // namespace pierwick::host
