/*
 * Keeps registered key combinations by reference number and hands matching presses to one
 * installed handler. Installing again replaces that handler.
 */
#include "SimHotKeys.h"

namespace pierwick::sim {

using platform::HotKeyStatus;

HotKeyStatus SimHotKeys::installHandler(Handler handler, HandlerRef& ref) {
    // A failed install leaves the earlier handler and the caller's ref as they were.
    if (handlerInstallFails) return HotKeyStatus::paramErr;
    ++handlerInstalls;
    handler_ = std::move(handler);
    ref = 1;
    return HotKeyStatus::noErr;
}

bool SimHotKeys::isRegistered(platform::KeyCode key, platform::HotKeyModifiers modifiers) const {
    for (auto& [ref, r] : registered_)
        if (r.key == key && r.modifiers == modifiers) return true;
    return false;
}

HotKeyStatus SimHotKeys::registerHotKey(platform::KeyCode key, platform::HotKeyModifiers modifiers,
                                        platform::HotKeyID id, HotKeyRef& ref) {
    // A combination can be held once, by another application or by this one; a refused call leaves
    // ref unchanged.
    if (takenByOthers.count({key, modifiers}) || isRegistered(key, modifiers))
        return HotKeyStatus::eventHotKeyExistsErr;
    ref = nextRef_++;
    registered_[ref] = {key, modifiers, id};
    return HotKeyStatus::noErr;
}

HotKeyStatus SimHotKeys::unregisterHotKey(HotKeyRef ref) {
    return registered_.erase(ref) ? HotKeyStatus::noErr : HotKeyStatus::eventHotKeyInvalidErr;
}

// No status means no handler was called: the combination isn't registered, or deliver() found none
// installed.
std::optional<HotKeyStatus> SimHotKeys::press(platform::KeyCode key, platform::HotKeyModifiers modifiers,
                                              platform::HotKeyEvent press) {
    for (auto& [ref, r] : registered_)
        if (r.key == key && r.modifiers == modifiers) {
            // Overwrites whatever ID the caller's event carried with the one given at
            // registration.
            press.hotKeyID = r.id;
            return deliver(press);
        }
    return std::nullopt;
}

std::optional<HotKeyStatus> SimHotKeys::deliver(const platform::HotKeyEvent& event) {
    if (!handler_) return std::nullopt;
    auto handler = handler_; // the handler may replace itself
    return handler(event);
}

} // namespace pierwick::sim
