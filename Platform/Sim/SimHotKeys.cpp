#include "SimHotKeys.h"

namespace pierwick::sim {

int SimHotKeys::installHandler(Handler handler, HandlerRef& ref) {
    if (handlerInstallFails) return -50; // paramErr
    ++handlerInstalls;
    handler_ = std::move(handler);
    ref = 1;
    return noErr;
}

bool SimHotKeys::isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const {
    for (auto& [ref, r] : registered_)
        if (r.keyCode == keyCode && r.modifiers == modifiers) return true;
    return false;
}

int SimHotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, platform::HotKeyID id, HotKeyRef& ref) {
    if (takenByOthers.count({keyCode, modifiers}) || isRegistered(keyCode, modifiers)) return eventHotKeyExistsErr;
    ref = nextRef_++;
    registered_[ref] = {keyCode, modifiers, id};
    return noErr;
}

int SimHotKeys::unregisterHotKey(HotKeyRef ref) { return registered_.erase(ref) ? noErr : eventHotKeyInvalidErr; }

int SimHotKeys::press(std::uint32_t keyCode, std::uint32_t modifiers, platform::HotKeyEvent press) {
    for (auto& [ref, r] : registered_)
        if (r.keyCode == keyCode && r.modifiers == modifiers) {
            press.hotKeyID = r.id;
            return deliver(press);
        }
    return -1;
}

int SimHotKeys::deliver(const platform::HotKeyEvent& event) {
    if (!handler_) return -1;
    auto handler = handler_; // the handler may replace itself
    return handler(event);
}

} // namespace pierwick::sim
