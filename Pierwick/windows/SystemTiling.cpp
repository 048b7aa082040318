/*
 * Mirrors three system preferences into observables. The constructor fills them silently; after
 * that refresh assigns them, called directly or by a timer that runs while the watcher count is
 * above zero.
 */
#include "SystemTiling.h"

namespace pierwick {

// systemTiles_ is looked up once here, so a domain that appears later is not noticed by this
// object.
SystemTiling::SystemTiling(Context context) : c_(context), systemTiles_(c_.defaults.hasDomain(kDomain)) {
    sides.setSilently(readSwitch(kSidesKey));
    top.setSilently(readSwitch(kTopKey));
    optionDrag.setSilently(readSwitch(kOptionDragKey));
}

SystemTiling::~SystemTiling() {
    if (timer_) c_.loop.cancel(*timer_);
}

bool SystemTiling::readSwitch(const std::string& key) {
    if (!systemTiles_) return false;
    // The system's settings may have changed the domain since the last read.
    c_.defaults.synchronize(kDomain);
    auto value = c_.defaults.value(kDomain, key);
    auto b = value ? value->asBool() : std::nullopt;
    return b.value_or(true);
}

// Reads all three switches before assigning any, so an observer of the first cannot run between
// the reads.
void SystemTiling::refresh() {
    const bool s = readSwitch(kSidesKey);
    const bool t = readSwitch(kTopKey);
    const bool o = readSwitch(kOptionDragKey);
    sides.set(s);
    top.set(t);
    optionDrag.set(o);
}

void SystemTiling::startWatching() {
    ++watchers_;
    refresh();
    if (watchers_ == 1 && !timer_) {
        timer_ = c_.loop.repeating(kRefreshInterval, life_.guard([this] { refresh(); }));
    }
}

// An unmatched call leaves the count at 0.
void SystemTiling::stopWatching() {
    if (watchers_ > 1) {
        --watchers_;
        return;
    }
    watchers_ = 0;
    if (timer_) c_.loop.cancel(*std::exchange(timer_, std::nullopt));
}

void SystemTiling::openSettings() {
    c_.workspace.openURL(kSettingsURL);
}

} // namespace pierwick
