/*
 * Answers process queries from public fields and records the actions asked for instead of
 * performing them. Starting or signalling a process leaves the process table alone, so a test that
 * expects a change makes it itself. Markers are the exception: holding one updates the map that
 * later marker calls read.
 */
#pragma once
// A process table that tests fill: the own process, other processes, markers and child results.

#include "Platform/Processes.h"

#include <functional>
#include <map>

namespace pierwick::sim {

class SimProcesses final : public platform::Processes {
  public:
    int ownPid() const override { return pid; }
    unsigned ownUid() const override { return uid; }
    std::string ownExecutablePath() const override { return executable; }
    int systemMajorVersion() const override { return systemVersion; }
    std::vector<platform::ProcessInfo> list() const override { return processes; }
    // Searches only the filled table, so the own pid is found only if a test has listed it.
    std::optional<platform::ProcessInfo> process(int target) const override {
        for (auto& p : processes)
            if (p.pid == target) return p;
        return std::nullopt;
    }
    // One exact lookup, not followed further: with a to b and b to c in the table, a resolves to
    // b. Unlisted paths come back unchanged.
    std::string resolvePath(const std::string& path) const override {
        auto it = links.find(path);
        return it == links.end() ? path : it->second;
    }
    // Returns to the caller, unlike a real exec that succeeds, so code after the call goes on
    // running.
    void exec(const std::string& path, const std::vector<std::string>& args) override {
        execs.push_back({path, args});
    }
    platform::ChildResult run(const std::string& path, const std::vector<std::string>& args,
                              double timeoutSeconds) override {
        runs.push_back({path, args});
        // The call is recorded before the handler runs, so a handler can already see it in runs.
        return runHandler ? runHandler(path, args, timeoutSeconds)
                          : platform::ChildResult{true, false, 0, {}};
    }
    std::optional<int> spawn(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& = {}) override {
        spawns.push_back({path, args});
        // Pids count up from 9000: the first spawn gets 9000, the second 9001.
        return nextSpawnPid++;
    }
    bool signal(int target, int signalNumber) override {
        signals.push_back({target, signalNumber});
        return true;
    }
    bool holdMarker(const std::string& name) override {
        auto it = markers.find(name);
        // A marker held by another pid is refused and left as it is; taking one already held by
        // the own pid succeeds again.
        if (it != markers.end() && it->second != pid) return false;
        markers[name] = pid;
        return true;
    }
    // Virtual time passes only where the test lets it: the wait is the caller's loop.
    bool awaitMarker(const std::string& name, double) override { return holdMarker(name); }
    std::optional<int> markerHolder(const std::string& name) const override {
        auto it = markers.find(name);
        // Reports other holders only. With pid 100, a marker mapped to 200 yields 200, and one
        // mapped to 100 yields none.
        if (it == markers.end() || it->second == pid) return std::nullopt;
        return it->second;
    }

    struct Call {
        std::string path;
        std::vector<std::string> args;
    };
    // Markers are compared with this value at each call, so changing it makes markers held earlier
    // count as another process's.
    int pid = 100;
    unsigned uid = 501;
    int systemVersion = 27;
    std::string executable = "/Applications/Pierwick.app/Contents/MacOS/Pierwick";
    std::vector<platform::ProcessInfo> processes;
    std::map<std::string, std::string> links;
    std::map<std::string, int> markers;
    std::function<platform::ChildResult(const std::string&, const std::vector<std::string>&, double)>
        runHandler;
    std::vector<Call> execs, runs, spawns;
    std::vector<std::pair<int, int>> signals;
    int nextSpawnPid = 9000;
};

} // namespace pierwick::sim
