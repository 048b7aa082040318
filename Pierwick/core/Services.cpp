#include "Services.h"

#include "Preferences.h"
#include "Pierwick/settings/Accent.h"

#include <cassert>

namespace pierwick {

namespace {
Services* g_current = nullptr;
}

Services::Services(platform::Platform& platform) : platform_(platform), appDefaults_(platform.defaults) {
    assert(!g_current && "one Services at a time");
    g_current = this;
}

Services::~Services() {
    // Later services may use earlier ones while they go: release in reverse order of creation.
    accent_.reset();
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

Accent& Services::accent() {
    // The store registers accentColor's default, so make it first.
    preferences();
    if (!accent_) accent_ = std::make_unique<Accent>(appDefaults_);
    return *accent_;
}

} // namespace pierwick
