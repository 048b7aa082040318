/*
 * Keeps one dictionary of values per domain in memory, with a write count and a list of written
 * keys beside it. Both setters end in setValues, which updates all three under one hold of the
 * mutex, so they never disagree. Readers take the same mutex and return copies, which later writes
 * don't change.
 */
#include "MemoryDefaults.h"

namespace pierwick::sim {

std::optional<platform::Value> MemoryDefaults::value(const std::string& domain, const std::string& key) {
    std::lock_guard lock(mutex_);
    auto d = domains_.find(domain);
    if (d == domains_.end()) return std::nullopt;
    auto it = d->second.find(key);
    if (it == d->second.end()) return std::nullopt;
    return it->second;
}

bool MemoryDefaults::setValue(const std::string& domain, const std::string& key,
                              const std::optional<platform::Value>& value) {
    // Takes no lock itself: setValues locks mutex_, and a std::mutex must not be locked twice by
    // one thread.
    return setValues(domain, {{key, value}});
}

bool MemoryDefaults::setValues(const std::string& domain, const Changes& changes) {
    std::lock_guard lock(mutex_);
    // A call counts as one write however many keys it carries: three changes add 1 here but three
    // entries to writtenKeys_, removals included.
    ++writes_[domain];
    for (auto& [key, value] : changes) {
        writtenKeys_[domain].push_back(key);
        if (value)
            domains_[domain][key] = *value;
        else
            domains_[domain].erase(key);
    }
    return true;
}

bool MemoryDefaults::synchronize(const std::string&) {
    return true;
}

std::vector<std::string> MemoryDefaults::keys(const std::string& domain) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [k, v] : domains_[domain])
        out.push_back(k);
    return out;
}

platform::ValueDict MemoryDefaults::values(const std::string& domain) {
    std::lock_guard lock(mutex_);
    auto d = domains_.find(domain);
    return d == domains_.end() ? platform::ValueDict{} : d->second;
}

int MemoryDefaults::writeCount(const std::string& domain) const {
    std::lock_guard lock(mutex_);
    auto it = writes_.find(domain);
    return it == writes_.end() ? 0 : it->second;
}

std::vector<std::string> MemoryDefaults::writtenKeys(const std::string& domain) const {
    std::lock_guard lock(mutex_);
    auto it = writtenKeys_.find(domain);
    return it == writtenKeys_.end() ? std::vector<std::string>{} : it->second;
}

} // namespace pierwick::sim
