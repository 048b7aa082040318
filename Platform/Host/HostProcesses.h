#pragma once
// Processes over POSIX and /proc.

#include "Platform/Processes.h"

#include <map>

namespace pierwick::host {

class HostProcesses final : public platform::Processes {
public:
    int ownPid() const override;
    unsigned ownUid() const override;
    std::string ownExecutablePath() const override;
    // This platform layer stands in for the current macOS release.
    int systemMajorVersion() const override { return 27; }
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
    std::optional<int> markerHolder(const std::string& name) const override;

    // The user's private runtime folder for markers: $XDG_RUNTIME_DIR/pierwick, else
    // <cache folder>/Pierwick/run. Empty when no safe one can be had; `problem` then says why.
    static std::string runtimeFolder(std::string* problem = nullptr);

private:
    // Markers this process holds. A record lock ends when the process closes any descriptor of the
    // file, so a held marker is never opened a second time.
    std::map<std::string, int> held_;
};

} // namespace pierwick::host
