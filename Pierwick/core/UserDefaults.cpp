/*
 * Looks keys up in one domain of the store, falls back to the registered values, and converts what
 * it finds to the type asked for. The typed readers are shared by the live defaults and the
 * snapshot, which differ only in their object(). Writes go straight to the store and leave the
 * registered values alone.
 */
#include "UserDefaults.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace pierwick {

using platform::Value;

namespace {

// The system's reading of a text as a flag: after leading blanks and zeros, Y, y, T, t or a digit 1-9.
bool textFlag(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    // One sign is passed over as well: "-01" is true by its 1. "0" runs out of characters and is
    // false, and so is "on", unlike in the settings registry.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0')
        ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace

// Adds to what is registered already; a key registered again takes the newer value.
void UserDefaults::registerDefaults(const platform::ValueDict& values) {
    for (auto& [k, v] : values)
        registered_[k] = v;
}

std::optional<Value> UserDefaults::storedObject(const std::string& key) const {
    return store_.value(domain_, key);
}

namespace {
std::optional<Value> registeredValue(const platform::ValueDict& registered, const std::string& key) {
    auto it = registered.find(key);
    if (it == registered.end()) return std::nullopt;
    return it->second;
}
} // namespace

std::optional<Value> UserDefaults::object(const std::string& key) const {
    if (auto v = store_.value(domain_, key)) return v;
    return registeredValue(registered_, key);
}

// A write made after the snapshot was taken doesn't show here, but a later registration does,
// because the registered values are held by reference.
std::optional<Value> DefaultsSnapshot::object(const std::string& key) const {
    auto it = stored_.find(key);
    if (it != stored_.end()) return it->second;
    return registeredValue(registered_, key);
}

template <class Source> bool TypedDefaultsReads<Source>::boolForKey(const std::string& key) const {
    auto v = find(key);
    if (!v) return false;
    if (auto b = v->asBool()) return *b;
    if (auto n = v->asNumber()) return *n != 0;
    if (auto* s = v->asString()) return textFlag(*s);
    return false;
}

template <class Source> double TypedDefaultsReads<Source>::doubleForKey(const std::string& key) const {
    auto v = find(key);
    if (!v) return 0;
    if (auto b = v->asBool()) return *b ? 1 : 0;
    if (auto n = v->asNumber()) return *n;
    // Takes the number a text starts with: "12px" reads as 12, and a text without one as 0.
    if (auto* s = v->asString()) return std::strtod(s->c_str(), nullptr);
    return 0;
}

template <class Source> std::int64_t TypedDefaultsReads<Source>::integerForKey(const std::string& key) const {
    auto v = find(key);
    if (!v) return 0;
    if (auto b = v->asBool()) return *b ? 1 : 0;
    if (auto i = v->asInteger()) return *i;
    // Converting a double outside the range of int64_t is undefined, and the limit sits just below
    // its maximum of about 9.22e18. So 3.9 gives 3, while 1e19, infinity and NaN give 0.
    if (auto d = v->asReal())
        return std::isfinite(*d) && std::fabs(*d) < 9.2e18 ? static_cast<std::int64_t>(*d) : 0;
    if (auto* s = v->asString()) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

template <class Source>
std::optional<std::string> TypedDefaultsReads<Source>::stringForKey(const std::string& key) const {
    auto v = find(key);
    if (!v) return std::nullopt;
    if (auto* s = v->asString()) return *s;
    if (auto i = v->asInteger()) return std::to_string(*i);
    return std::nullopt;
}

template <class Source>
std::optional<platform::ValueDict>
TypedDefaultsReads<Source>::dictionaryForKey(const std::string& key) const {
    auto v = find(key);
    if (!v || !v->isDictionary()) return std::nullopt;
    return *v->asDictionary();
}

template <class Source>
std::optional<std::vector<std::string>>
TypedDefaultsReads<Source>::stringArrayForKey(const std::string& key) const {
    auto v = find(key);
    if (!v || !v->isArray()) return std::nullopt;
    std::vector<std::string> out;
    for (auto& e : *v->asArray()) {
        // One element of another type rejects the whole array; an empty array gives an empty
        // vector, not an empty optional.
        if (!e.isString()) return std::nullopt;
        out.push_back(*e.asString());
    }
    return out;
}

// The readers' bodies are in this source file, so each Source has to be instantiated here for
// other files to link.
template class TypedDefaultsReads<UserDefaults>;
template class TypedDefaultsReads<DefaultsSnapshot>;

bool UserDefaults::set(const std::string& key, const Value& value) {
    return store_.setValue(domain_, key, value);
}
bool UserDefaults::remove(const std::string& key) {
    // Removal is a write of no value, after which reads find the registered default again.
    return store_.setValue(domain_, key, std::nullopt);
}
bool UserDefaults::setValues(const platform::Defaults::Changes& changes) {
    return store_.setValues(domain_, changes);
}
bool UserDefaults::synchronize() {
    return store_.synchronize(domain_);
}

} // namespace pierwick
