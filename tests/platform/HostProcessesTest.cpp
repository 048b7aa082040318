// Processes' start times on this OS: a process started after a file was written never seems to have
// started before it, however coarsely the boot time is known, and is told no later than the clock
// ticks and the boot time's spread make it.

#include "Platform/Host/HostProcesses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

double now(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

TEST(HostProcesses, AProcessStartedAfterAFileWasWrittenNeverSeemsOlderThanTheFile) {
    const fs::path file = fs::temp_directory_path() / ("pierwick-start-" + std::to_string(::getpid()));
    const double tick = 1.0 / double(::sysconf(_SC_CLK_TCK));
    // What /proc/stat tells: the boot time in whole seconds, cut down, so up to a second early.
    const double trueBoot = now(CLOCK_REALTIME) - now(CLOCK_BOOTTIME);
    const host::HostProcesses::BootTime wholeSecond{std::floor(trueBoot), 1};
    struct Case {
        const char* what;
        std::function<host::HostProcesses::BootTime()> bootTime;
    } cases[] = {
        {"the boot time from the clocks", host::HostProcesses::clockBootTime},
        {"a whole-second boot time just before the true one", [&] { return wholeSecond; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const host::HostProcesses processes(c.bootTime);
        for (int round = 0; round < 20; ++round) {
            std::ofstream(file) << round;
            struct stat written {};
            ASSERT_EQ(::stat(file.c_str(), &written), 0);
            const double modified = double(written.st_mtim.tv_sec) + double(written.st_mtim.tv_nsec) / 1e9;
            int hold[2];
            ASSERT_EQ(::pipe(hold), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                char c;
                ::close(hold[1]);
                (void)!::read(hold[0], &c, 1); // until the test lets go
                ::_exit(0);
            }
            ::close(hold[0]);
            const auto info = processes.process(child);
            const double looked = now(CLOCK_REALTIME);
            ::close(hold[1]);
            ::waitpid(child, nullptr, 0);
            ASSERT_TRUE(info);
            EXPECT_GT(info->startTime, modified) << "round " << round;
            // No later than the moment it was looked at, but for a tick and the boot time's spread.
            EXPECT_LE(info->startTime, looked + tick + c.bootTime().spread + 0.001) << "round " << round;
        }
    }
    fs::remove(file);
}
