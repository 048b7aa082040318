#pragma once
// The app's settings store: one observable property per setting, each stored under its own name in
// the app's defaults. Every assignment writes the key at once; observers hear only of changes.
// Other processes' writes arrive through reload(), which only reads.

#include "Observable.h"
#include "Pierwick/core/DockAction.h"
#include "Pierwick/core/ModifierKeys.h"
#include "UserDefaults.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pierwick {

using ShortcutMap = std::map<std::string, std::string>;

// One stored setting: reading records the dependency, assigning writes the defaults.
template <class T> class StoredSetting : public Observable<T> {
  public:
    StoredSetting(UserDefaults& defaults, const char* key)
        : Observable<T>(T{}), defaults_(defaults), key_(key) {}
    const char* key() const { return key_; }
    void set(T v) {
        Observable<T>::set(v);
        write();
    }
    void write();
    // Takes a value read from storage: observers hear of a change, nothing is written.
    void load(T v) { Observable<T>::set(std::move(v)); }

  protected:
    UserDefaults& defaults_;
    const char* key_;
};

// The snap-shortcut map, which can also be changed one entry at a time.
class ShortcutSetting : public StoredSetting<ShortcutMap> {
  public:
    using StoredSetting::StoredSetting;
    void setEntry(const std::string& name, const std::string& combination);
    void removeEntry(const std::string& name);
};

// The property type of a setting of type T.
template <class T> struct SettingProperty { using type = StoredSetting<T>; };
template <> struct SettingProperty<ShortcutMap> { using type = ShortcutSetting; };
template <class T> using SettingOf = typename SettingProperty<T>::type;

class Preferences {
  public:
    static constexpr const char* kSettingsChangedNotification = "com.quillmoor.pierwick.settingsChanged";

    // Registers the built-in defaults with `defaults` and reads every key once.
    explicit Preferences(UserDefaults& defaults);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The 28 built-in defaults, in their order of entry.
    static const std::vector<std::pair<std::string, platform::Value>>& defaultValues();
    static std::optional<platform::Value> defaultValue(const std::string& key);

    // Re-reads every key from storage and takes each value, telling observers of the changed ones.
    // It writes nothing: a write-back could undo another process's newer write.
    void reload();

    UserDefaults& defaults() { return defaults_; }

  private:
    UserDefaults& defaults_;

  public:
    // One property per entry of SettingDefinitions.inc, named as its key and in its reading order.
#define PIERWICK_PROPERTY(type, key, byDefault, row) SettingOf<type> key{defaults_, #key};
#define PIERWICK_KEY(key, byDefault, row)
#include "SettingDefinitions.inc"

  private:
    // The value of `key` by the reading rules of its type.
    template <class T> static T read(const DefaultsSnapshot& from, const char* key);
    // Reads every property from one look at the store (creation: silently; reload: telling observers).
    template <class Assign> void readAll(Assign&& assign);
};

} // namespace pierwick
