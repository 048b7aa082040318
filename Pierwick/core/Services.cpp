#include "Pierwick/core/Services.h"

#include "Pierwick/core/Preferences.h"

namespace pierwick {

namespace {
Services* g_current = nullptr;
}

Services::Services(Ports platform) : platform_(platform), appDefaults_(platform.defaults) {
    assert(!g_current && "one Services at a time");
    g_current = this;
}

Services::~Services() {
    // Later services may use earlier ones while they go: release in reverse order of making.
    while (!inOrderMade_.empty()) inOrderMade_.pop_back();
    preferences_.reset();
    g_current = nullptr;
}

Services& Services::current() {
    assert(g_current && "no Services");
    return *g_current;
}

bool Services::exists() { return g_current != nullptr; }

Preferences& Services::preferences() {
    if (!preferences_) preferences_ = std::make_unique<Preferences>(appDefaults_);
    return *preferences_;
}

void* Services::instance(std::type_index type) {
    if (auto made = made_.find(type); made != made_.end()) return made->second;
    auto factory = factories_.find(type);
    if (factory == factories_.end()) return nullptr;
    // The factory may ask for the services it needs, which are made (and released) before this one.
    auto make = factory->second;
    Held held = make();
    void* instance = held.get();
    if (!instance) return nullptr;
    made_.emplace(type, instance);
    inOrderMade_.push_back(std::move(held));
    return instance;
}

} // namespace pierwick
