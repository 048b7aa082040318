// Resting on a Dock icon until its preview model is ready, for an application with 50 windows, on the
// simulated desktop. Time runs virtually, so the configured delays cost nothing: what is measured is the
// work from the hover to a shown panel whose model lists every window. Prints the median per hover.

#include "dock/PreviewScene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace pierwick;

int main() {
    constexpr int kWindows = 50, kHovers = 101;
    test::PreviewScene s;
    for (int i = 1; i < kWindows; ++i) s.addWindow(s.mailPid, "Message " + std::to_string(i));
    s.p.loop.advance(1);

    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (int round = 0; round < kHovers; ++round) {
        auto start = Clock::now();
        s.hover(s.mail);
        int steps = 0;
        while ((s.shown() != "Mail" || s.coordinator.model().windows.get().size() != kWindows) && steps++ < 100)
            s.p.loop.advance(0.05);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (s.coordinator.model().windows.get().size() != kWindows) {
            std::fprintf(stderr, "the preview did not list %d windows\n", kWindows);
            return 1;
        }
        // Away from the Dock until the panel has closed.
        s.pointerAt({1200, 300});
        for (int i = 0; i < 100 && s.panel->isShowing(); ++i) s.p.loop.advance(0.05);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Dock hover to a ready preview model, %d windows (delays excluded, median of %d hovers):\n", kWindows,
                kHovers);
    std::printf("  %.3f ms per hover (fastest %.3f, slowest %.3f)\n", ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
