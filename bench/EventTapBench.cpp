// The event tap's cost for an event that no feature takes: the tap carries the two handlers the app
// registers (modifier-drag and Dock actions, each holding its feature weakly), both declining. Prints
// nanoseconds per event against an empty call loop (paired, interleaved rounds), heap allocations per
// event (a counting allocator), and user-space instructions per event where the system lets this
// process count them.

#include "Pierwick/app/EventTap.h"
#include "support/SimPlatform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <linux/perf_event.h>
#include <new>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long> g_allocations{0};

// Counts this process's user-space instructions between start() and stop(); unavailable when the
// system does not allow it.
class InstructionCounter {
  public:
    InstructionCounter() {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool available() const { return fd_ >= 0; }
    void start() {
        ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    long long stop() {
        ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        long long n = 0;
        return ::read(fd_, &n, sizeof n) == sizeof n ? n : -1;
    }

  private:
    int fd_ = -1;
};

// A feature that declines every event, as modifier-drag does without its modifiers held.
struct Declining {
    bool handle(pierwick::platform::InputEvent::Type type, const pierwick::platform::InputEvent& event) {
        return type == pierwick::platform::InputEvent::Type{0xFFFF} && event.location.x < -1e9;
    }
};

// An empty call of the same shape: what the loop itself costs.
__attribute__((noinline)) bool emptyCall(pierwick::platform::InputEvent::Type type,
                                         const pierwick::platform::InputEvent& event) {
    asm volatile("" : : "r"(type), "r"(&event) : "memory");
    return false;
}

} // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Out of line, so the compiler does not pair the replaced operator new with free.
static __attribute__((noinline)) void release(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}

using namespace pierwick;

int main() {
    test::SimPlatform sim;
    sim.desktop.permissions.accessibility = true;
    EventTap tap(sim.platform.events, sim.platform.accessibilityTrust);
    auto drag = std::make_shared<Declining>();
    auto actions = std::make_shared<Declining>();
    for (auto [id, feature] : {std::pair{"modifierDrag", drag}, std::pair{"dockActions", actions}}) {
        std::weak_ptr<Declining> weak = feature;
        tap.add(id, [weak](platform::InputEvent::Type type, const platform::InputEvent& e) {
            auto f = weak.lock();
            return f && f->handle(type, e);
        });
    }
    platform::InputEvent event;
    event.type = platform::InputEvent::leftMouseDown;
    event.location = {500, 300};
    const platform::InputEvent::Type type = platform::InputEvent::leftMouseDown;

    constexpr int kEvents = 200000, kRounds = 41;
    using Clock = std::chrono::steady_clock;
    std::vector<double> tapNs, emptyNs;
    long allocations = 0;
    int taken = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < kEvents; ++i)
            taken += emptyCall(type, event);
        auto t1 = Clock::now();
        const long before = g_allocations.load();
        for (int i = 0; i < kEvents; ++i)
            taken += tap.dispatch(type, event);
        allocations += g_allocations.load() - before;
        auto t2 = Clock::now();
        emptyNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kEvents);
        tapNs.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kEvents);
    }
    std::sort(tapNs.begin(), tapNs.end());
    std::sort(emptyNs.begin(), emptyNs.end());
    const double tapMedian = tapNs[kRounds / 2], emptyMedian = emptyNs[kRounds / 2];

    std::printf("event tap, an event no feature takes (2 declining handlers, %d events x %d rounds):\n",
                kEvents, kRounds);
    std::printf("  dispatch            %8.2f ns per event\n", tapMedian);
    std::printf("  empty call loop     %8.2f ns per event\n", emptyMedian);
    std::printf("  ratio               %8.2f\n", tapMedian / emptyMedian);
    std::printf("  heap allocations    %8.3f per event (goal 0)\n",
                static_cast<double>(allocations) / (static_cast<double>(kEvents) * kRounds));
    InstructionCounter counter;
    if (counter.available()) {
        counter.start();
        for (int i = 0; i < kEvents; ++i)
            taken += emptyCall(type, event);
        const long long empty = counter.stop();
        counter.start();
        for (int i = 0; i < kEvents; ++i)
            taken += tap.dispatch(type, event);
        const long long dispatched = counter.stop();
        std::printf("  instructions        %8.1f per event (goal <= 300; empty call loop %.1f)\n",
                    static_cast<double>(dispatched) / kEvents, static_cast<double>(empty) / kEvents);
    } else {
        std::printf(
            "  instructions        not counted: this system does not allow performance counters (count them\n"
            "                      with valgrind --tool=callgrind "
            "--toggle-collect='pierwick::EventTap::dispatch*':\n"
            "                      the dispatch's inclusive count over %d events)\n",
            kEvents * kRounds);
    }
    return taken == 0 ? 0 : 1;
}
