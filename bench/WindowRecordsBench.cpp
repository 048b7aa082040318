// Builds window records for an application with 200 windows on the simulated desktop: the
// Accessibility scan, then the merge with the screen-capture list. Prints the time per record.

#include "Pierwick/core/Services.h"
#include "Pierwick/access/WindowInfo.h"
#include "support/SimPlatform.h"

#include <chrono>
#include <cstdio>

using namespace pierwick;

int main() {
    constexpr int kWindows = 200;
    constexpr int kRounds = 200;
    test::SimPlatform sim;
    sim.desktop.permissions.accessibility = true;
    sim.desktop.permissions.screenRecording = true;
    sim::SimApp app;
    app.name = "Busy";
    app.bundleIdentifier = "com.example.Busy";
    const int pid = sim.desktop.addApp(app);
    for (int i = 0; i < kWindows; ++i) {
        sim::SimWindow w;
        w.pid = pid;
        w.title = "Document " + std::to_string(i);
        w.frame = {20.0 + i, 40.0 + i, 800, 600};
        w.minimized = i % 10 == 0;
        if (i % 7 == 0) w.spaces = {2};
        sim.desktop.windowServer.addWindow(w);
    }
    std::shared_ptr<const platform::ShareableContent> content;
    sim.desktop.screenCapture.getShareableContent(true, false, [&](auto c, std::string) { content = c; });
    sim.loop.advance(1);

    using Clock = std::chrono::steady_clock;
    std::size_t records = 0;
    double scanSeconds = 0, mergeSeconds = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        auto ax = WindowInfo::axWindows(sim.platform, pid);
        auto t1 = Clock::now();
        auto merged = WindowInfo::merge(sim.platform, std::move(ax), content, pid);
        auto t2 = Clock::now();
        scanSeconds += std::chrono::duration<double>(t1 - t0).count();
        mergeSeconds += std::chrono::duration<double>(t2 - t1).count();
        records += merged.size();
    }
    const double perRecord = (scanSeconds + mergeSeconds) / static_cast<double>(records);
    std::printf("window records: %d windows, %zu records per build, %d builds\n", kWindows, records / kRounds, kRounds);
    std::printf("  accessibility scan  %8.2f us per build\n", scanSeconds / kRounds * 1e6);
    std::printf("  merge               %8.2f us per build\n", mergeSeconds / kRounds * 1e6);
    std::printf("  per record          %8.3f us\n", perRecord * 1e6);
    return 0;
}
