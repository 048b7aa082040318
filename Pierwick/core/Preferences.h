#pragma once
// The app's settings store: one observable property per setting, each stored under its own name in
// the app's defaults. Every assignment writes the key at once; observers hear only of changes.
// Other processes' writes arrive through reload(), which only reads.

#include "Observable.h"
#include "UserDefaults.h"
#include "Pierwick/core/DockAction.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pierwick {

using ShortcutMap = std::map<std::string, std::string>;

// One stored setting: reading records the dependency, assigning writes the defaults.
template <class T>
class StoredSetting : public Observable<T> {
public:
    StoredSetting(UserDefaults& defaults, const char* key) : Observable<T>(T{}), defaults_(defaults), key_(key) {}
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

class Preferences {
public:
    static constexpr const char* kSettingsChangedNotification = "com.quillmoor.pierwick.settingsChanged";

    // Registers the built-in defaults with `defaults` and reads every key once.
    explicit Preferences(UserDefaults& defaults);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    static Preferences& shared();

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
    StoredSetting<bool> showsMenuBarIcon{defaults_, "showsMenuBarIcon"};
    StoredSetting<bool> showsDockIcon{defaults_, "showsDockIcon"};
    StoredSetting<bool> hasCompletedOnboarding{defaults_, "hasCompletedOnboarding"};
    StoredSetting<bool> previewsEnabled{defaults_, "previewsEnabled"};
    StoredSetting<double> hoverDelay{defaults_, "hoverDelay"};
    StoredSetting<double> thumbnailWidth{defaults_, "thumbnailWidth"};
    StoredSetting<bool> dockWatchdogEnabled{defaults_, "dockWatchdogEnabled"};
    StoredSetting<bool> snappingEnabled{defaults_, "snappingEnabled"};
    StoredSetting<double> snapEdgeThreshold{defaults_, "snapEdgeThreshold"};
    StoredSetting<bool> snapSidesEnabled{defaults_, "snapSidesEnabled"};
    StoredSetting<bool> snapTopEnabled{defaults_, "snapTopEnabled"};
    StoredSetting<bool> snapOptionDragEnabled{defaults_, "snapOptionDragEnabled"};
    StoredSetting<bool> tileMarginsEnabled{defaults_, "tileMarginsEnabled"};
    StoredSetting<bool> snapShortcutsEnabled{defaults_, "snapShortcutsEnabled"};
    ShortcutSetting snapShortcuts{defaults_, "snapShortcuts"};
    StoredSetting<std::int64_t> snapArrowModifiers{defaults_, "snapArrowModifiers"};
    StoredSetting<bool> modifierDragEnabled{defaults_, "modifierDragEnabled"};
    StoredSetting<std::int64_t> dragModifiers{defaults_, "dragModifiers"};
    StoredSetting<bool> raiseOnModifierDrag{defaults_, "raiseOnModifierDrag"};
    StoredSetting<bool> dockActionsEnabled{defaults_, "dockActionsEnabled"};
    StoredSetting<DockAction> middleClickAction{defaults_, "middleClickAction"};
    StoredSetting<DockAction> scrollUpAction{defaults_, "scrollUpAction"};
    StoredSetting<DockAction> scrollDownAction{defaults_, "scrollDownAction"};
    StoredSetting<bool> nowPlayingWidgetEnabled{defaults_, "nowPlayingWidgetEnabled"};
    StoredSetting<bool> scrollAdjustsMusicVolume{defaults_, "scrollAdjustsMusicVolume"};
    StoredSetting<bool> calendarWidgetEnabled{defaults_, "calendarWidgetEnabled"};
    StoredSetting<bool> menuBarHiderEnabled{defaults_, "menuBarHiderEnabled"};
    StoredSetting<double> menuBarAutoRehideSeconds{defaults_, "menuBarAutoRehideSeconds"};

private:
    // The value of `key` by the reading rules of its type.
    static ShortcutMap readShortcuts(const DefaultsSnapshot& from, const char* key);
    static DockAction readAction(const DefaultsSnapshot& from, const char* key);
    // Reads every property from one look at the store (creation: silently; reload: telling observers).
    template <class Assign>
    void readAll(Assign&& assign);
};

} // namespace pierwick
