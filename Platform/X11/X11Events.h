#pragma once
// Session input on X11.
// - Global monitors: XInput2 raw button and motion events on the root window (they arrive even
//   during a window manager's move grab), with the pointer position and buttons from QueryPointer.
//   Raw motion is selected only while a monitor can use it (a drag's button is down, or a monitor
//   wants moves), and a run of queued motions is one position query, for the last of them.
// - The event tap: X11 shows no application's input to another, so the tap works through a
//   synchronous passive button grab on the root window for the modifier combinations it is told of
//   (setTapModifierCombinations), in every lock-key state. Each grabbed press is answered at once:
//   taken (the pointer stays with the tap until the buttons are released, and the monitors see none
//   of that press's events, as they would not see a swallowed event) or replayed to the window under
//   the pointer. Nothing else ever reaches the tap.
// - Pointer location, modifier flags, button and key state from the server; key posting activates
//   the target's front window and types through XTEST.

#include "X11Clients.h"
#include "X11Keymap.h"
#include "X11RawInput.h"
#include "X11Screens.h"
#include "X11WindowActions.h"

#include "Platform/Events.h"

#include <map>
#include <set>

namespace pierwick::x11 {

class X11Events final : public platform::Events {
  public:
    static constexpr double kActivationTimeout = 0.5;

    X11Events(X11Connection& x, X11RawInput& raw, X11Keymap& keymap, X11Screens& screens, X11Clients& clients,
              X11WindowActions& actions);
    ~X11Events() override;

    std::optional<TapId> createSessionTap(platform::EventMask mask, TapCallback callback) override;
    void enableTap(TapId tap, bool enabled) override;
    void removeTap(TapId tap) override;
    void setTapModifierCombinations(const std::vector<platform::EventFlags>& combinations) override;
    std::optional<MonitorId>
    addGlobalMonitor(platform::EventMask mask,
                     std::function<void(const platform::InputEvent&)> handler) override;
    void removeMonitor(MonitorId monitor) override;
    bool postKeyboardEvent(int pid, platform::KeyCode key, bool keyDown, platform::EventFlags flags) override;
    platform::BottomLeftPoint mouseLocation() override;
    platform::EventFlags modifierFlags() override;
    bool keyState(platform::KeyCode key) override;
    bool buttonState(std::int64_t button) override;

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
    struct Pointer {
        double rootX = 0, rootY = 0;
        std::uint16_t state = 0;
    };
    std::optional<Pointer> queryPointer();
    // An event of a button press or release (absent for buttons the app has no event for).
    std::optional<platform::InputEvent> buttonEvent(std::uint32_t button, bool down, double rootX,
                                                    double rootY, std::uint16_t state);
    platform::InputEvent motionEvent(double rootX, double rootY, std::uint16_t state);
    void handle(const xcb_generic_event_t& event);
    void raw(std::uint16_t type, std::uint32_t button);
    // Whether a later raw motion is queued before any raw button event.
    bool motionQueuedAhead() const;
    void grabbedPress(const xcb_button_press_event_t& press);
    void grabbedEvent(const platform::InputEvent& event);
    bool toTaps(const platform::InputEvent& event);
    void toMonitors(const platform::InputEvent& event);
    bool tapWants(std::uint16_t state) const;
    void updateGrabs();
    void updateRawSelection();

    X11Connection& x_;
    X11RawInput& rawInput_;
    X11Keymap& keymap_;
    X11Screens& screens_;
    X11Clients& clients_;
    X11WindowActions& actions_;
    X11Connection::HandlerId handler_;
    std::uint8_t xinput_ = 0; // the extension's major opcode; 0 without XInput2
    bool xtest_ = false;
    std::vector<std::pair<TapId, Tap>> taps_; // head first
    std::map<MonitorId, Monitor> monitors_;
    std::uint64_t nextId_ = 1;
    std::set<std::uint16_t> combinations_; // X modifier masks the taps are told of
    std::vector<std::uint16_t> grabbed_;   // the masks grabbed now, lock variants included
    std::uint16_t rawButtons_ = 0;         // buttons down as the raw events tell
    // A raw press that a grabbed press may follow: the monitors get it only if the tap passes it on.
    std::optional<platform::InputEvent> heldRaw_;
    std::optional<Pointer> delivering_; // the position of the raw event the monitors are handling
    bool swallowing_ = false;           // the tap took the press: its drag and release are its own
};

} // namespace pierwick::x11
