#pragma once
// User defaults: one key-value store per domain, shared by every process of the user.
// Mirrors the system's application preferences: copy a value, set or remove keys, synchronise.

#include "Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::platform {

class Defaults {
  public:
    // Keys to change: a value stores it, an empty value removes the key.
    using Changes = std::map<std::string, std::optional<Value>>;

    virtual ~Defaults() = default;

    // The stored value, or empty when the key holds nothing.
    virtual std::optional<Value> value(const std::string& domain, const std::string& key) = 0;
    // Stores `value` under `key`; an empty value removes the key. Returns false when the write failed.
    virtual bool setValue(const std::string& domain, const std::string& key,
                          const std::optional<Value>& value) = 0;
    // Changes several keys in one write: either every change is stored or none is. Returns false when
    // the write failed.
    virtual bool setValues(const std::string& domain, const Changes& changes) = 0;
    // Re-reads the domain from storage, so other processes' writes become visible.
    virtual bool synchronize(const std::string& domain) = 0;
    // Every stored key of the domain.
    virtual std::vector<std::string> keys(const std::string& domain) = 0;
    // Every stored value of the domain, from one look at storage.
    virtual ValueDict values(const std::string& domain) = 0;
    // Whether this system has the domain at all. A system component's domain that this OS lacks (its
    // window manager's, say) has none: nothing is stored there and no key means its default.
    virtual bool hasDomain(const std::string& domain) { return true; }
};

} // namespace pierwick::platform
