#pragma once
// Processes: this process's identity, the user's process list, exec, child runs and signals.

#include <optional>
#include <string>
#include <vector>

namespace pierwick::platform {

struct ProcessInfo {
    int pid = 0;
    unsigned uid = 0;
    std::string executablePath; // resolved; empty when it cannot be read
    // Seconds since 1970, 0 when unknown. Where the system tells it coarsely, the latest moment the
    // process can have started: one started after something happened never seems older than that.
    double startTime = 0;
};

struct ChildResult {
    bool started = false;
    bool timedOut = false;
    int exitStatus = -1; // -1 when killed by a signal or not started
    std::string output;  // standard output
};

class Processes {
  public:
    virtual ~Processes() = default;

    virtual int ownPid() const = 0;
    virtual unsigned ownUid() const = 0;
    // The running executable's resolved path.
    virtual std::string ownExecutablePath() const = 0;
    // The major version of the system the app runs on (as macOS numbers its releases).
    virtual int systemMajorVersion() const = 0;
    // Every process the system lists (all users); entries that vanish while reading are skipped.
    virtual std::vector<ProcessInfo> list() const = 0;
    // The process with this pid, when there is one (what list() would give for it).
    virtual std::optional<ProcessInfo> process(int pid) const = 0;

    // Resolves symbolic links in `path`; empty when the path does not exist.
    virtual std::string resolvePath(const std::string& path) const = 0;
    // Replaces this process; returns only on failure.
    virtual void exec(const std::string& path, const std::vector<std::string>& args) = 0;
    // Runs a child with the arguments, standard output captured, waiting at most `timeoutSeconds`
    // (then the child is killed).
    virtual ChildResult run(const std::string& path, const std::vector<std::string>& args,
                            double timeoutSeconds) = 0;
    // Starts a program detached from this process (a session of its own, standard streams on the null
    // device, not our child), with this process's environment and the "NAME=value" entries of
    // `environment` over it; returns its pid once it has started.
    virtual std::optional<int> spawn(const std::string& path, const std::vector<std::string>& args,
                                     const std::vector<std::string>& environment = {}) = 0;
    virtual bool signal(int pid, int signalNumber) = 0;

    // A per-user marker that only one process at a time can hold, for the whole life of the process.
    virtual bool holdMarker(const std::string& name) = 0;
    // Holds the marker as soon as its holder lets go of it, waiting at most `seconds`; false when it
    // is still held then. A wait that ran out goes on: a later call for the marker takes it up.
    virtual bool awaitMarker(const std::string& name, double seconds) = 0;
    // The pid of the process holding the marker, when one does (never this process).
    virtual std::optional<int> markerHolder(const std::string& name) const = 0;
};

} // namespace pierwick::platform
