#include "Preferences.h"

#include "Services.h"

namespace pierwick {

using platform::Value;

namespace {
Value box(bool v) { return Value(v); }
Value box(double v) { return Value(v); }
Value box(std::int64_t v) { return Value(v); }
Value box(DockAction v) { return Value(std::string(rawValue(v))); }
Value box(const ShortcutMap& m) {
    platform::ValueDict d;
    for (auto& [k, v] : m) d[k] = Value(v);
    return Value(std::move(d));
}
} // namespace

template <class T>
void StoredSetting<T>::write() {
    defaults_.set(key_, box(this->get()));
}

template class StoredSetting<bool>;
template class StoredSetting<double>;
template class StoredSetting<std::int64_t>;
template class StoredSetting<DockAction>;
template class StoredSetting<ShortcutMap>;

void ShortcutSetting::setEntry(const std::string& name, const std::string& combination) {
    mutate([&](ShortcutMap& m) { m[name] = combination; });
    write();
}

void ShortcutSetting::removeEntry(const std::string& name) {
    mutate([&](ShortcutMap& m) { m.erase(name); });
    write();
}

const std::vector<std::pair<std::string, Value>>& Preferences::defaultValues() {
    static const std::vector<std::pair<std::string, Value>> table = {
        {"showsMenuBarIcon", true},
        {"showsDockIcon", false},
        {"accentColor", "system"},
        {"hasCompletedOnboarding", false},
        {"previewsEnabled", true},
        {"hoverDelay", 0.1},
        {"thumbnailWidth", 220.0},
        {"snappingEnabled", true},
        {"snapEdgeThreshold", 6.0},
        {"snapShortcutsEnabled", true},
        {"snapArrowModifiers", std::int64_t{6}},
        {"snapSidesEnabled", true},
        {"snapTopEnabled", true},
        {"snapOptionDragEnabled", true},
        {"tileMarginsEnabled", false},
        {"modifierDragEnabled", true},
        {"dragModifiers", std::int64_t{6}},
        {"raiseOnModifierDrag", true},
        {"dockWatchdogEnabled", false},
        {"dockActionsEnabled", true},
        {"middleClickAction", "newWindow"},
        {"scrollUpAction", "appExpose"},
        {"scrollDownAction", "hide"},
        {"nowPlayingWidgetEnabled", true},
        {"scrollAdjustsMusicVolume", true},
        {"calendarWidgetEnabled", true},
        {"menuBarHiderEnabled", false},
        {"menuBarAutoRehideSeconds", 10.0},
    };
    return table;
}

std::optional<Value> Preferences::defaultValue(const std::string& key) {
    for (auto& [k, v] : defaultValues())
        if (k == key) return v;
    return std::nullopt;
}

Preferences& Preferences::shared() { return Services::current().preferences(); }

ShortcutMap Preferences::readShortcuts(const DefaultsSnapshot& from, const char* key) {
    ShortcutMap out;
    auto d = from.dictionaryForKey(key);
    if (!d) return out;
    for (auto& [k, v] : *d) {
        if (!v.isString()) return {};
        out[k] = *v.asString();
    }
    return out;
}

DockAction Preferences::readAction(const DefaultsSnapshot& from, const char* key) {
    auto text = from.stringForKey(key);
    if (!text) return DockAction::none;
    return fromRaw<DockAction>(*text).value_or(DockAction::none);
}

template <class Assign>
void Preferences::readAll(Assign&& assign) {
    const DefaultsSnapshot from = defaults_.snapshot();
    auto readBool = [&from](const char* key) { return from.boolForKey(key); };
    // The Dock-icon rule: with the Dock icon off, the menu-bar item is always on.
    const bool dock = readBool(showsDockIcon.key());
    assign(showsMenuBarIcon, readBool(showsMenuBarIcon.key()) || !dock);
    assign(showsDockIcon, dock);
    for (auto* s : {&hasCompletedOnboarding, &previewsEnabled, &dockWatchdogEnabled})
        assign(*s, readBool(s->key()));
    assign(hoverDelay, from.doubleForKey(hoverDelay.key()));
    assign(thumbnailWidth, from.doubleForKey(thumbnailWidth.key()));
    assign(snappingEnabled, readBool(snappingEnabled.key()));
    assign(snapEdgeThreshold, from.doubleForKey(snapEdgeThreshold.key()));
    for (auto* s : {&snapShortcutsEnabled, &snapSidesEnabled, &snapTopEnabled, &snapOptionDragEnabled,
                    &tileMarginsEnabled})
        assign(*s, readBool(s->key()));
    assign(snapShortcuts, readShortcuts(from, snapShortcuts.key()));
    assign(snapArrowModifiers, from.integerForKey(snapArrowModifiers.key()));
    assign(modifierDragEnabled, readBool(modifierDragEnabled.key()));
    assign(dragModifiers, from.integerForKey(dragModifiers.key()));
    assign(raiseOnModifierDrag, readBool(raiseOnModifierDrag.key()));
    assign(dockActionsEnabled, readBool(dockActionsEnabled.key()));
    for (auto* s : {&middleClickAction, &scrollUpAction, &scrollDownAction}) assign(*s, readAction(from, s->key()));
    for (auto* s : {&nowPlayingWidgetEnabled, &scrollAdjustsMusicVolume, &calendarWidgetEnabled,
                    &menuBarHiderEnabled})
        assign(*s, readBool(s->key()));
    assign(menuBarAutoRehideSeconds, from.doubleForKey(menuBarAutoRehideSeconds.key()));
}

Preferences::Preferences(UserDefaults& defaults) : defaults_(defaults) {
    platform::ValueDict registered;
    for (auto& [k, v] : defaultValues()) registered[k] = v;
    defaults_.registerDefaults(registered);
    readAll([](auto& setting, auto value) { setting.setSilently(std::move(value)); });
}

void Preferences::reload() {
    // Another process wrote the file: read what is on disk now, not what was cached.
    defaults_.synchronize();
    readAll([](auto& setting, auto value) { setting.load(std::move(value)); });
}

} // namespace pierwick
