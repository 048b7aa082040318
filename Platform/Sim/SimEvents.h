#pragma once
// Session input of the simulated desktop: event taps (refused without Accessibility trust), global
// monitors, and injection of events that pass through the taps before they reach applications.

#include "Platform/Events.h"
#include "SimDesktop.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace pierwick::sim {

class SimEvents final : public platform::Events {
  public:
    explicit SimEvents(SimDesktop& desktop) : desktop_(desktop) {}

    std::optional<TapId> createSessionTap(platform::EventMask mask, TapCallback callback) override;
    void enableTap(TapId tap, bool enabled) override;
    void removeTap(TapId tap) override;
    // The simulated taps see every event; the combinations are only kept for tests to read.
    void setTapModifierCombinations(const std::vector<platform::EventFlags>& combinations) override {
        tapModifierCombinations = combinations;
    }
    std::optional<MonitorId>
    addGlobalMonitor(platform::EventMask mask,
                     std::function<void(const platform::InputEvent&)> handler) override;
    void removeMonitor(MonitorId monitor) override;
    bool postKeyboardEvent(int pid, platform::KeyCode key, bool keyDown,
                           platform::EventFlags flags) override {
        postedKeys.push_back({pid, key, keyDown, flags});
        return true;
    }
    platform::BottomLeftPoint mouseLocation() override;
    platform::EventFlags modifierFlags() override { return flags_; }
    bool keyState(platform::KeyCode key) override { return keysDown_.count(key) > 0; }
    bool buttonState(std::int64_t button) override { return buttonsDown_.count(button) > 0; }

    // Test-facing input state. Injected mouse events set the modifier flags and the buttons.
    void setModifierFlags(platform::EventFlags flags) { flags_ = flags; }
    void setKeyDown(platform::KeyCode key, bool down);
    void setButtonDown(std::int64_t button, bool down);
    // A left press on a window's title bar (this many points below its top edge) that reaches the
    // applications starts a window drag: the window server moves the window with the pointer.
    static constexpr double kTitleBarHeight = 28;

    // Test-facing: the event goes through every enabled tap (newest first); unless one swallows it,
    // global monitors see it and it reaches the applications. Returns whether it reached them.
    // Mouse events move the desktop's pointer; a move over the Dock selects the icon under it.
    bool inject(const platform::InputEvent& event);
    // Test-facing: the system disables a tap (too slow, or user input) and tells its callback.
    void disableTap(TapId tap,
                    platform::InputEvent::Type reason = platform::InputEvent::tapDisabledByTimeout);

    size_t tapCount() const { return taps_.size(); }
    bool tapEnabled(TapId tap) const;
    size_t monitorCount() const { return monitors_.size(); }
    std::vector<platform::EventFlags> tapModifierCombinations;
    // Every event that reached the applications, in order.
    std::vector<platform::InputEvent> delivered;
    // What the last notice callback returned (a notice is passed on, never swallowed).
    std::optional<bool> lastNoticeSwallowed;
    // Every keyboard event posted to a process, in order.
    struct PostedKey {
        int pid;
        platform::KeyCode key;
        bool keyDown;
        platform::EventFlags flags;
        bool operator==(const PostedKey&) const = default;
    };
    std::vector<PostedKey> postedKeys;

  private:
    struct Tap {
        platform::EventMask mask;
        bool enabled;
        std::shared_ptr<TapCallback> callback;
    };
    struct Monitor {
        platform::EventMask mask;
        std::shared_ptr<std::function<void(const platform::InputEvent&)>> handler;
    };
    void followWindowDrag(const platform::InputEvent& event);

    SimDesktop& desktop_;
    platform::EventFlags flags_ = platform::EventFlags::none;
    std::set<platform::KeyCode> keysDown_;
    std::set<std::int64_t> buttonsDown_;
    // The window being dragged by its title bar and the pointer's last location.
    std::optional<std::pair<std::uint32_t, platform::TopLeftPoint>> windowDrag_;
    std::vector<std::pair<TapId, Tap>> taps_; // head first
    std::map<MonitorId, Monitor> monitors_;
    std::uint64_t nextId_ = 1;
};

} // namespace pierwick::sim
