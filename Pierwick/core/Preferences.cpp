/*
 * Moves settings between the defaults store and their observable properties.
 * SettingDefinitions.inc is expanded several times under different macro definitions: into the
 * table of defaults, the lookup of one default, and the reading of each property. The constructor
 * registers the defaults and reload() synchronizes, each before calling the shared readAll();
 * assignments go the other way through box() and write().
 */
#include "Preferences.h"

#include <map>
#include <type_traits>

namespace pierwick {

using platform::Value;

namespace {
Value box(bool v) {
    return Value(v);
}
Value box(double v) {
    return Value(v);
}
Value box(ModifierKeys v) {
    return Value(v.rawValue);
}
Value box(DockAction v) {
    return Value(std::string(rawValue(v)));
}
Value box(const ShortcutMap& m) {
    platform::ValueDict d;
    for (auto& [k, v] : m)
        d[k] = Value(v);
    return Value(std::move(d));
}
} // namespace

template <class T> void StoredSetting<T>::write() {
    // Stores the value held now, not the one passed to set(): an observer may have assigned a
    // newer one in between.
    defaults_.set(key_, box(this->get()));
}

// write() is defined only in this file, so a setting of a further type needs its instantiation
// here, besides a box() and a read().
template class StoredSetting<bool>;
template class StoredSetting<double>;
template class StoredSetting<ModifierKeys>;
template class StoredSetting<DockAction>;
template class StoredSetting<ShortcutMap>;

void ShortcutSetting::setEntry(const std::string& name, const std::string& combination) {
    mutate([&](ShortcutMap& m) { m[name] = combination; });
    write();
}

void ShortcutSetting::removeEntry(const std::string& name) {
    // mutate() does not compare, so removing an absent name still notifies and writes.
    mutate([&](ShortcutMap& m) { m.erase(name); });
    write();
}

const std::vector<std::pair<std::string, Value>>& Preferences::defaultValues() {
    static const std::vector<std::pair<std::string, Value>> table = [] {
        // Sorts by place, whatever order the definitions come in; place 0 means no default and is
        // left out.
        std::map<int, std::pair<std::string, Value>> byPlace;
        auto add = [&byPlace](const char* key, int place, Value value) {
            if (place) byPlace.emplace(place, std::pair<std::string, Value>(key, std::move(value)));
        };
// Expands to two arguments, filling both `place` and `value` of add().
#define PIERWICK_DEFAULT(place, value) place, Value(value)
#define PIERWICK_NO_DEFAULT 0, Value()
#define PIERWICK_PROPERTY(type, key, byDefault, row) add(#key, byDefault);
#define PIERWICK_KEY(key, byDefault, row) add(#key, byDefault);
#include "SettingDefinitions.inc"
        std::vector<std::pair<std::string, Value>> out;
        for (auto& [place, entry] : byPlace)
            out.push_back(std::move(entry));
        return out;
    }();
    return table;
}

std::optional<Value> Preferences::defaultValue(const std::string& key) {
    // The one default asked for, without making the others.
#define PIERWICK_DEFAULT(place, value) Value(value)
#define PIERWICK_NO_DEFAULT std::nullopt
#define PIERWICK_PROPERTY(type, name, byDefault, row)                                                        \
    if (key == #name) return byDefault;
#define PIERWICK_KEY(name, byDefault, row)                                                                   \
    if (key == #name) return byDefault;
#include "SettingDefinitions.inc"
    return std::nullopt;
}

template <> bool Preferences::read(const DefaultsSnapshot& from, const char* key) {
    return from.boolForKey(key);
}

template <> double Preferences::read(const DefaultsSnapshot& from, const char* key) {
    return from.doubleForKey(key);
}

template <> ModifierKeys Preferences::read(const DefaultsSnapshot& from, const char* key) {
    return ModifierKeys(from.integerForKey(key));
}

template <> ShortcutMap Preferences::read(const DefaultsSnapshot& from, const char* key) {
    ShortcutMap out;
    auto d = from.dictionaryForKey(key);
    if (!d) return out;
    for (auto& [k, v] : *d) {
        // One value that is not a string discards the whole map, entries already copied included.
        if (!v.isString()) return {};
        out[k] = *v.asString();
    }
    return out;
}

template <> DockAction Preferences::read(const DefaultsSnapshot& from, const char* key) {
    auto text = from.stringForKey(key);
    if (!text) return DockAction::none;
    // Missing and unrecognised text both read as none.
    return fromRaw<DockAction>(*text).value_or(DockAction::none);
}

template <class Assign> void Preferences::readAll(Assign&& assign) {
    const DefaultsSnapshot from = defaults_.snapshot();
    // The Dock-icon rule: with the Dock icon off, the menu-bar item is always on.
    const bool dock = read<bool>(from, showsDockIcon.key());
    auto take = [&](auto& setting) {
        auto value = read<std::decay_t<decltype(setting.get())>>(from, setting.key());
        // Only bool settings reach the address comparison, which would not compile for other
        // types. With both icons stored as off, the menu-bar property becomes true while the store
        // keeps false.
        if constexpr (std::is_same_v<decltype(value), bool>)
            if (&setting == &showsMenuBarIcon) value = value || !dock;
        assign(setting, std::move(value));
    };
#define PIERWICK_PROPERTY(type, key, byDefault, row) take(key);
#define PIERWICK_KEY(key, byDefault, row)
#include "SettingDefinitions.inc"
}

Preferences::Preferences(UserDefaults& defaults) : defaults_(defaults) {
    platform::ValueDict registered;
    for (auto& [k, v] : defaultValues())
        registered[k] = v;
    // Must precede readAll(), whose snapshot is taken from this store.
    defaults_.registerDefaults(registered);
    readAll([](auto& setting, auto value) { setting.setSilently(std::move(value)); });
}

void Preferences::reload() {
    // Another process wrote the file: read what is on disk now, not what was cached.
    defaults_.synchronize();
    // Observers run as each value is taken, so settings later in the list still hold their old
    // values then.
    readAll([](auto& setting, auto value) { setting.load(std::move(value)); });
}

} // namespace pierwick
