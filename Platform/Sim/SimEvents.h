#pragma once
// Session input of the simulated desktop: event taps (refused without Accessibility trust), global
// monitors, and injection of events that pass through the taps before they reach applications.

#include "Platform/Events.h"
#include "SimDesktop.h"

#include <map>
#include <memory>
#include <vector>

namespace pierwick::sim {

class SimEvents final : public platform::Events {
public:
    explicit SimEvents(SimDesktop& desktop) : desktop_(desktop) {}

    std::optional<TapId> createSessionTap(std::uint64_t mask, TapCallback callback) override;
    void enableTap(TapId tap, bool enabled) override;
    void removeTap(TapId tap) override;
    std::optional<MonitorId> addGlobalMonitor(std::uint64_t mask,
                                              std::function<void(const platform::InputEvent&)> handler) override;
    void removeMonitor(MonitorId monitor) override;
    bool postKeyboardEvent(int pid, std::uint16_t keyCode, bool keyDown, std::uint64_t flags) override {
        postedKeys.push_back({pid, keyCode, keyDown, flags});
        return true;
    }
    platform::BottomLeftPoint mouseLocation() override;

    // Test-facing: the event goes through every enabled tap (newest first); unless one swallows it,
    // global monitors see it and it reaches the applications. Returns whether it reached them.
    // Mouse events move the desktop's pointer; a move over the Dock selects the icon under it.
    bool inject(const platform::InputEvent& event);
    // Test-facing: the system disables a tap (too slow, or user input) and tells its callback.
    void disableTap(TapId tap, std::uint32_t reason = platform::InputEvent::tapDisabledByTimeout);

    size_t tapCount() const { return taps_.size(); }
    bool tapEnabled(TapId tap) const;
    size_t monitorCount() const { return monitors_.size(); }
    // Every event that reached the applications, in order.
    std::vector<platform::InputEvent> delivered;
    // What the last notice callback returned (a notice is passed on, never swallowed).
    std::optional<bool> lastNoticeSwallowed;
    // Every keyboard event posted to a process, in order.
    struct PostedKey {
        int pid;
        std::uint16_t keyCode;
        bool keyDown;
        std::uint64_t flags;
        bool operator==(const PostedKey&) const = default;
    };
    std::vector<PostedKey> postedKeys;

private:
    struct Tap {
        std::uint64_t mask;
        bool enabled;
        std::shared_ptr<TapCallback> callback;
    };
    struct Monitor {
        std::uint64_t mask;
        std::shared_ptr<std::function<void(const platform::InputEvent&)>> handler;
    };
    SimDesktop& desktop_;
    std::vector<std::pair<TapId, Tap>> taps_; // head first
    std::map<MonitorId, Monitor> monitors_;
    std::uint64_t nextId_ = 1;
};

} // namespace pierwick::sim
