#pragma once
// The app's side of the system hot-key service: the one event handler, the registry of registered
// hot keys by id, and the id counter. Ids start at 1, are used by every attempt, and never wrap.

#include "Pierwick/access/Hotkey.h"
#include "Platform/Lifetime.h"

#include "Platform/HotKeys.h"
#include "Platform/MainLoop.h"

#include <map>
#include <memory>
#include <optional>

namespace pierwick {

class HotkeyCenter {
  public:
    // "QRVK": the signature of every hot key of the app.
    static constexpr std::uint32_t kSignature = 0x5152564B;

    HotkeyCenter(platform::HotKeys& service, platform::MainLoop& loop, std::uint32_t firstId = 1)
        : service_(service), loop_(loop), nextId_(firstId) {}
    ~HotkeyCenter();

    // A registered hot key, or null when registration fails (the combination is taken, the
    // service's handler cannot be installed, or the ids are used up).
    std::shared_ptr<Hotkey> registerHotkey(Hotkey::Combination combination, Hotkey::Action action);
    bool isRegistered(std::uint32_t id) const { return registry_.count(id) > 0; }
    // The id the next attempt will take.
    std::uint32_t nextId() const { return nextId_; }

  private:
    friend class Hotkey;
    bool ensureHandler();
    platform::HotKeyStatus dispatch(const platform::HotKeyEvent& event);
    void release(Hotkey& hotkey);

    platform::HotKeys& service_;
    platform::MainLoop& loop_;
    std::map<std::uint32_t, std::shared_ptr<Hotkey>> registry_;
    std::uint32_t nextId_;
    std::optional<platform::HotKeys::HandlerRef> handler_;
    platform::Lifetime life_;
};

} // namespace pierwick
