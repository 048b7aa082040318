// Window records of an application with 50 and with 1,000 windows on the simulated desktop: the
// Accessibility scan, then `WindowInfo::merge` with the screen-capture list. The two sizes run in turn
// (50, 1,000, 50, …); prints the time per record of each and the merge's ratio between them.

#include "Pierwick/access/WindowInfo.h"
#include "support/SimPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace pierwick;

namespace {

using Clock = std::chrono::steady_clock;

// One application with `count` windows (every tenth minimised, every seventh on another Space).
struct Scene {
    // The callback in the constructor writes into this object's `content`, so each size gets a
    // scene with a desktop and a window list of its own.
    test::SimPlatform sim;
    int pid = 0;
    std::shared_ptr<const platform::ShareableContent> content;
    explicit Scene(int count) {
        sim.desktop.permissions.accessibility = true;
        sim.desktop.permissions.screenRecording = true;
        sim::SimApp app;
        app.name = "Busy";
        app.bundleIdentifier = "com.example.Busy";
        pid = sim.desktop.addApp(app);
        for (int i = 0; i < count; ++i) {
            sim::SimWindow w;
            w.pid = pid;
            w.title = "Document " + std::to_string(i);
            // The x offset repeats every 400 windows and the y offset every 300, so the same
            // origin would come back only after 1,200: all 1,000 windows of the large scene differ
            // in frame.
            w.frame = {20.0 + i % 400, 40.0 + i % 300, 800, 600};
            // With 50 windows this makes 5 minimised and 8 on Space 2; window 0 is both.
            w.minimized = i % 10 == 0;
            if (i % 7 == 0) w.spaces = {2};
            sim.desktop.windowServer.addWindow(w);
        }
        // The list comes through a callback, so the loop is advanced before the constructor ends:
        // `measure` hands `content` to the merge and needs it filled.
        sim.desktop.screenCapture.getShareableContent(true, false, [&](auto c, std::string) { content = c; });
        sim.loop.advance(1);
    }
};

// Each call of `measure` adds one sample to both vectors, so equal indexes belong to the same
// round.
struct PerRecord {
    std::vector<double> scanNs, mergeNs;
    void measure(Scene& s, int builds) {
        double scan = 0, merge = 0;
        std::size_t records = 0;
        for (int i = 0; i < builds; ++i) {
            auto t0 = Clock::now();
            // The scan's result is moved into the merge, which is why each build scans afresh.
            auto ax = WindowInfo::axWindows(s.sim.platform, s.pid);
            auto t1 = Clock::now();
            auto merged = WindowInfo::merge(s.sim.platform, std::move(ax), s.content, s.pid);
            auto t2 = Clock::now();
            scan += std::chrono::duration<double, std::nano>(t1 - t0).count();
            merge += std::chrono::duration<double, std::nano>(t2 - t1).count();
            // The merged records are the divisor for both times, the scan's too, so there must be
            // at least one build and one record.
            records += merged.size();
        }
        scanNs.push_back(scan / static_cast<double>(records));
        mergeNs.push_back(merge / static_cast<double>(records));
    }
};

// Sorts its own copy. For 21 samples it returns index 10, the middle one; an even count gives the
// upper of the two middle values, and `v` must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    constexpr int kRounds = 21;
    Scene small(50), large(1000);
    PerRecord a, b;
    for (int round = 0; round < kRounds; ++round) {
        // 200 builds of 50 windows and 10 builds of 1,000 both cover 10,000 windows, so a sample
        // of either size rests on the same amount of work.
        a.measure(small, 200);
        b.measure(large, 10);
    }
    std::printf("window records, per record (medians of %d interleaved rounds):\n", kRounds);
    std::printf("  %-20s %10s %10s\n", "", "50 windows", "1,000");
    std::printf("  %-20s %8.0f ns %8.0f ns\n", "accessibility scan", median(a.scanNs), median(b.scanNs));
    std::printf("  %-20s %8.0f ns %8.0f ns\n", "merge", median(a.mergeNs), median(b.mergeNs));
    // A ratio near 1 means a record costs the same at both sizes; a merge that searched the whole
    // list for each record would tend towards 20.
    std::printf("  merge ratio 1,000 / 50: %.2f (goal <= 1.3)\n", median(b.mergeNs) / median(a.mergeNs));
    std::printf("  scan ratio 1,000 / 50:  %.2f\n", median(b.scanNs) / median(a.scanNs));
    return 0;
}
