#pragma once
// Processes over POSIX and /proc.

#include "Platform/Processes.h"

#include <functional>
#include <map>
#include <memory>

namespace pierwick::host {

class HostProcesses final : public platform::Processes {
  public:
    // When the system started, in seconds since 1970: no earlier than `earliest`, no later than
    // `earliest + spread`.
    struct BootTime {
        double earliest = 0, spread = 0;
    };
    // Read from the clocks: the real-time clock less the time since boot, to a few microseconds.
    static BootTime clockBootTime();

    // `bootTime` is asked at each reading of processes' start times.
    explicit HostProcesses(std::function<BootTime()> bootTime = clockBootTime)
        : bootTime_(std::move(bootTime)) {}
    HostProcesses(const HostProcesses&) = delete;
    HostProcesses& operator=(const HostProcesses&) = delete;
    ~HostProcesses() override;

    int ownPid() const override;
    unsigned ownUid() const override;
    std::string ownExecutablePath() const override;
    // This platform layer stands in for the current macOS release.
    int systemMajorVersion() const override { return 27; }
    // A start time is the latest moment the process can have started, as exactly as the boot time
    // and the system's clock ticks tell it: a process started after something happened never seems
    // to have started before it.
    std::vector<platform::ProcessInfo> list() const override;
    std::optional<platform::ProcessInfo> process(int pid) const override;
    std::string resolvePath(const std::string& path) const override;
    void exec(const std::string& path, const std::vector<std::string>& args) override;
    platform::ChildResult run(const std::string& path, const std::vector<std::string>& args,
                              double timeoutSeconds) override;
    std::optional<int> spawn(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& environment = {}) override;
    bool signal(int pid, int signalNumber) override;
    bool holdMarker(const std::string& name) override;
    // The wait is a blocking lock request on a thread of its own, so the marker is taken the moment
    // its holder lets go. A wait still under way when this object goes lets go of what it gets.
    bool awaitMarker(const std::string& name, double seconds) override;
    std::optional<int> markerHolder(const std::string& name) const override;

    // The user's private runtime folder for markers: $XDG_RUNTIME_DIR/pierwick, else
    // <cache folder>/Pierwick/run. Empty when no safe one can be had; `problem` then says why.
    static std::string runtimeFolder(std::string* problem = nullptr);
    // Where that folder is, without making it or looking at it; empty when no place can be named.
    static std::string runtimeFolderPath();

  private:
    std::function<BootTime()> bootTime_;
    // Markers this process holds. A record lock ends when the process closes any descriptor of the
    // file, so a held marker is never opened a second time.
    std::map<std::string, int> held_;
    // Waits for markers under way. While one is, its descriptor is the only one of the marker's file
    // this process opens: closing another would let go of a lock the wait has just been granted.
    struct MarkerWait;
    std::map<std::string, std::shared_ptr<MarkerWait>> waits_;
    // Takes what the wait for `name` came to: true when it was granted (the marker is held now).
    bool collectWait(const std::string& name);
};

} // namespace pierwick::host
