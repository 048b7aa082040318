/*
 * Polls a condition against a steady-clock deadline, which changes to the wall clock can't move.
 */
#include "WaitUntil.h"

#include <chrono>
#include <poll.h>

namespace pierwick::test {

::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& done,
                                     double seconds, const std::function<void()>& pump) {
    using Clock = std::chrono::steady_clock;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (pump) pump();
        if (done()) return ::testing::AssertionSuccess();
        // Tested after `done`, so even a wait of 0 seconds pumps and looks once before it can
        // fail.
        if (Clock::now() > end)
            return ::testing::AssertionFailure() << "waited " << seconds << " s for " << what;
        ::poll(nullptr, 0, 5);
    }
}

} // namespace pierwick::test
