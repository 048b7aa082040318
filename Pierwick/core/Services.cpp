#include "Pierwick/core/Services.h"

#include "Pierwick/core/Preferences.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

namespace pierwick {

namespace {

Services* g_current = nullptr;

// A fault of the program, not of its input: said on standard error, and the program ends at once.
[[noreturn]] void fail(const char* what, const char* detail) {
    std::fprintf(stderr, "Pierwick: %s%s\n", what, detail);
    std::fflush(stderr);
    std::abort();
}

} // namespace

Services::Services(Ports platform) : platform_(platform), appDefaults_(platform.defaults) {
    if (g_current) fail("a second Services was made while one exists", "");
    g_current = this;
}

Services::~Services() {
    // Later services may use earlier ones while they go: release in reverse order of making.
    while (!inOrderMade_.empty())
        inOrderMade_.pop_back();
    preferences_.reset();
    g_current = nullptr;
}

Services& Services::current() {
    if (!g_current) fail("a shared service was asked for with no Services made", "");
    return *g_current;
}

bool Services::exists() {
    return g_current != nullptr;
}

Preferences& Services::preferences() {
    if (!preferences_) preferences_ = std::make_unique<Preferences>(appDefaults_);
    return *preferences_;
}

void Services::notProvided(const std::type_info& type) {
    int status = -1;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    fail("no service was provided for ", status == 0 && name ? name.get() : type.name());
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
