#pragma once
// The simulated desktop's hot-key service: combinations registered by this application or taken by
// others, the application's one handler, and key presses delivered to it.

#include "Platform/HotKeys.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace pierwick::sim {

class SimHotKeys final : public platform::HotKeys {
  public:
    platform::HotKeyStatus installHandler(Handler handler, HandlerRef& ref) override;
    platform::HotKeyStatus registerHotKey(platform::KeyCode key, platform::HotKeyModifiers modifiers,
                                          platform::HotKeyID id, HotKeyRef& ref) override;
    platform::HotKeyStatus unregisterHotKey(HotKeyRef ref) override;

    // Test-facing: the user presses a combination. When this application registered it, its handler
    // runs now with the hot key's identity (and what `press` says of the keys down and the active
    // window); returns the handler's status, or none when no hot key of this application matched.
    std::optional<platform::HotKeyStatus> press(platform::KeyCode key, platform::HotKeyModifiers modifiers,
                                                platform::HotKeyEvent press = {});
    // Delivers a raw hot-key event to the handler (for events without an identity); none without one.
    std::optional<platform::HotKeyStatus> deliver(const platform::HotKeyEvent& event);
    bool isRegistered(platform::KeyCode key, platform::HotKeyModifiers modifiers) const;

    // Combinations other applications hold.
    std::set<std::pair<platform::KeyCode, platform::HotKeyModifiers>> takenByOthers;
    // The next handler installations fail.
    bool handlerInstallFails = false;
    int handlerInstalls = 0;

  private:
    struct Registration {
        platform::KeyCode key;
        platform::HotKeyModifiers modifiers;
        platform::HotKeyID id;
    };
    Handler handler_;
    std::map<HotKeyRef, Registration> registered_;
    HotKeyRef nextRef_ = 1;
};

} // namespace pierwick::sim
