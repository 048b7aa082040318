#pragma once
// The long-lived shared services of one run. The composition root owns the one Services object, and
// current() finds it for code that has no other way to it (AppController::shared(), for one).
//
// Core owns the settings store. Every other service belongs to its own folder: that folder's assembly
// function provides a factory for it, keyed by the service's type, and the service is made on first
// use. Services are released in reverse order of making, so a service may use any made before it.
// Asking for a service nobody provided is a fault of the program: it ends at once, naming the type,
// whatever the build type.

#include "Pierwick/core/UserDefaults.h"
#include "Platform/Ports.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace pierwick {

class Preferences;

class Services {
  public:
    template <class T> using Factory = std::function<std::unique_ptr<T>()>;

    // What the shared services, and the windows made over them, reach of the app's platform.
    using Ports = platform::Ports<platform::MainLoop, platform::Log, platform::Defaults,
                                  platform::DistributedNotifications, platform::Bundle, platform::Processes,
                                  platform::Workspace, platform::ServiceManagement, platform::StatusBar,
                                  platform::Appearance, platform::Pasteboard, platform::Sound,
                                  platform::KeyboardLayout, platform::Calendar>;

    explicit Services(Ports platform);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The Services of this run; there must be one.
    static Services& current();
    static bool exists();

    Ports& platform() { return platform_; }
    UserDefaults& appDefaults() { return appDefaults_; }
    Preferences& preferences();

    // Offers T to this run, made by `make` on first use. A later offer of the same type replaces an
    // earlier one that was not made yet.
    template <class T> void provide(Factory<T> make) {
        factories_[typeid(T)] = [make = std::move(make)]() -> Held {
            std::unique_ptr<T> made = make();
            return Held(made.release(), [](void* p) { delete static_cast<T*>(p); });
        };
    }
    // Keeps an instance made elsewhere as this run's T.
    template <class T> void adopt(std::unique_ptr<T> instance) {
        factories_.erase(typeid(T));
        made_[typeid(T)] = instance.get();
        inOrderMade_.emplace_back(instance.release(), [](void* p) { delete static_cast<T*>(p); });
    }
    // Makes `instance`, owned elsewhere, this run's T until another is lent (null: none).
    template <class T> void lend(T* instance) {
        factories_.erase(typeid(T));
        if (instance)
            made_[typeid(T)] = instance;
        else
            made_.erase(typeid(T));
    }
    // This run's T, made now if it was not yet; T must have been provided.
    template <class T> T& get() {
        T* found = find<T>();
        if (!found) notProvided(typeid(T));
        return *found;
    }
    // This run's T, or null where nothing provides one.
    template <class T> T* find() { return static_cast<T*>(instance(typeid(T))); }

  private:
    using Held = std::unique_ptr<void, void (*)(void*)>;
    void* instance(std::type_index type);
    // Ends the program: standard error names the service's type, then abort().
    [[noreturn]] static void notProvided(const std::type_info& type);

    Ports platform_;
    UserDefaults appDefaults_;
    std::unique_ptr<Preferences> preferences_;
    std::unordered_map<std::type_index, std::function<Held()>> factories_;
    std::unordered_map<std::type_index, void*> made_;
    std::vector<Held> inOrderMade_;
};

} // namespace pierwick
