#pragma once
// One defaults domain with in-memory registered defaults and the typed readers the app uses.
// Absent keys read their registered default; a value of another type converts as the system converts it.

#include "Platform/Defaults.h"

#include <optional>
#include <string>
#include <vector>

namespace pierwick {

// The typed readers, over what `Source::object(key)` finds: the stored value, else the registered one.
template <class Source> class TypedDefaultsReads {
  public:
    bool boolForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<platform::ValueDict> dictionaryForKey(const std::string& key) const;
    // An array whose every element is text; empty optional otherwise.
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key) const;

  private:
    std::optional<platform::Value> find(const std::string& key) const {
        return static_cast<const Source&>(*this).object(key);
    }
};

// Every value of a domain as one look at its store found them, read by the same rules: for reading
// many keys at once.
class DefaultsSnapshot : public TypedDefaultsReads<DefaultsSnapshot> {
  public:
    DefaultsSnapshot(platform::ValueDict stored, const platform::ValueDict& registered)
        : stored_(std::move(stored)), registered_(registered) {}
    std::optional<platform::Value> object(const std::string& key) const;

  private:
    platform::ValueDict stored_;
    const platform::ValueDict& registered_;
};

class UserDefaults : public TypedDefaultsReads<UserDefaults> {
  public:
    static constexpr const char* kAppDomain = "com.quillmoor.pierwick";

    UserDefaults(platform::Defaults& store, std::string domain = kAppDomain)
        : store_(store), domain_(std::move(domain)) {}

    // Registers values for absent keys in this process only; nothing is stored.
    void registerDefaults(const platform::ValueDict& values);

    // The stored value, else the registered one.
    std::optional<platform::Value> object(const std::string& key) const;
    // Only what is stored; registered values do not count.
    std::optional<platform::Value> storedObject(const std::string& key) const;
    // Every key as the store holds it now, with the registered values; valid while this lives.
    DefaultsSnapshot snapshot() const { return {store_.values(domain_), registered_}; }

    bool set(const std::string& key, const platform::Value& value);
    bool remove(const std::string& key);
    // Every change in one write: all are stored or none.
    bool setValues(const platform::Defaults::Changes& changes);
    bool synchronize();

    const std::string& domain() const { return domain_; }
    platform::Defaults& store() { return store_; }

  private:
    platform::Defaults& store_;
    std::string domain_;
    platform::ValueDict registered_;
};

} // namespace pierwick
