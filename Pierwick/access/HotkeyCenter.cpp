/*
 * Registers hot keys with the system and routes each press to the right action by id. The registry
 * shares ownership of every registered key, so a caller that drops its pointer does not unregister
 * the key. One handler serves all keys and is installed on the first registration.
 */
#include "Pierwick/access/HotkeyCenter.h"

#include <limits>
#include <utility>

namespace pierwick {

HotkeyCenter::~HotkeyCenter() {
    // Clearing each reference leaves hot keys still held elsewhere marked as unregistered.
    for (auto& [id, hotkey] : registry_)
        if (hotkey->reference_) service_.unregisterHotKey(*std::exchange(hotkey->reference_, std::nullopt));
}

bool HotkeyCenter::ensureHandler() {
    if (handler_) return true;
    auto alive = life_.weak();
    platform::HotKeys::HandlerRef ref = 0;
    const platform::HotKeyStatus status = service_.installHandler(
        [this, alive](const platform::HotKeyEvent& event) {
            // Tests the weak reference before using this, since the handler holds only a plain
            // pointer to the center.
            return alive.expired() ? platform::HotKeyStatus::noErr : dispatch(event);
        },
        ref);
    // Nothing is stored on failure, so the next registration tries again.
    if (status != platform::HotKeyStatus::noErr) return false;
    handler_ = ref;
    return true;
}

std::shared_ptr<Hotkey> HotkeyCenter::registerHotkey(Hotkey::Combination combination, Hotkey::Action action) {
    // Without the handler a registered key could never run: that is a failed registration.
    if (!ensureHandler()) return nullptr;
    // Ids are never reused: once the last one is taken, nothing more registers.
    if (nextId_ == std::numeric_limits<std::uint32_t>::max()) return nullptr;
    // The id is used up even if the system then refuses the combination.
    const std::uint32_t id = nextId_++;
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<Hotkey> hotkey(new Hotkey(*this, id, combination, std::move(action)));
    platform::HotKeys::HotKeyRef ref = 0;
    if (service_.registerHotKey(combination.keyCode, combination.modifiers, {kSignature, id}, ref) !=
        platform::HotKeyStatus::noErr)
        return nullptr;
    hotkey->reference_ = ref;
    registry_[id] = hotkey;
    return hotkey;
}

// The reference must be set, as it is dereferenced unchecked; Hotkey::unregister makes sure of
// that.
void HotkeyCenter::release(Hotkey& hotkey) {
    service_.unregisterHotKey(*std::exchange(hotkey.reference_, std::nullopt));
    registry_.erase(hotkey.id_); // may release the last owner of `hotkey`
}

platform::HotKeyStatus HotkeyCenter::dispatch(const platform::HotKeyEvent& event) {
    if (!event.hotKeyID) return platform::HotKeyStatus::eventParameterNotFoundErr;
    auto it = registry_.find(event.hotKeyID->id);
    // An unknown id, such as one already released, is answered with noErr and runs nothing.
    if (it != registry_.end()) {
        std::shared_ptr<Hotkey> hotkey = it->second;
        // The posted closure owns a share of the hot key, keeping it alive until its turn.
        loop_.post([hotkey, event] {
            if (hotkey->action_) hotkey->action_(event);
        });
    }
    return platform::HotKeyStatus::noErr;
}

} // namespace pierwick
