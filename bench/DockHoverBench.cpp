// Resting on a Dock icon until its preview model is ready, for an application with 50 windows, on the
// simulated desktop. Time runs virtually, so the configured delays cost nothing: what is measured is the
// work from the hover to a shown panel whose model lists every window. Prints the median per hover.

#include "dock/PreviewScene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace pierwick;

int main(int argc, char** argv) {
    constexpr int kWindows = 50;
    const int kHovers = argc > 1 ? std::atoi(argv[1]) : 101;
    test::PreviewScene s;
    for (int i = 1; i < kWindows; ++i)
        s.addWindow(s.mailPid, "Message " + std::to_string(i));
    s.p.loop.advance(1);

    using Clock = std::chrono::steady_clock;
    auto msSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const auto& model = s.coordinator.model();
    std::vector<double> listed, pictured;
    for (int round = 0; round < kHovers; ++round) {
        auto start = Clock::now();
        s.hover(s.mail);
        int steps = 0;
        while ((s.shown() != "Mail" || model.windows.get().size() != kWindows) && steps++ < 100)
            s.p.loop.advance(0.05);
        listed.push_back(msSince(start));
        while (model.thumbnails.get().size() != kWindows && steps++ < 200)
            s.p.loop.advance(0.05);
        pictured.push_back(msSince(start));
        if (model.windows.get().size() != kWindows || model.thumbnails.get().size() != kWindows) {
            std::fprintf(stderr, "the preview did not list and picture %d windows\n", kWindows);
            return 1;
        }
        // Away from the Dock until the panel has closed.
        s.pointerAt({1200, 300});
        for (int i = 0; i < 100 && s.panel->isShowing(); ++i)
            s.p.loop.advance(0.05);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("Dock hover to a ready preview model, %d windows (delays excluded, median of %d hovers):\n",
                kWindows, kHovers);
    std::printf("  shown with every window listed  %8.3f ms\n", median(listed));
    std::printf("  every window's picture in       %8.3f ms (the simulated capture draws them)\n",
                median(pictured));
    return 0;
}
