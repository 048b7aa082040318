/*
 * Typed reads of a property-list value: each accessor asks the variant for its own type and
 * returns empty or null on a mismatch, without converting. The one exception is asNumber, which
 * widens an integer to a double.
 */
#include "Value.h"

namespace pierwick::platform {

std::optional<bool> Value::asBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    return std::nullopt;
}

std::optional<double> Value::asReal() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    return std::nullopt;
}

std::optional<double> Value::asNumber() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return asReal();
}

std::optional<Date> Value::asDate() const {
    if (auto* d = std::get_if<Date>(&v_)) return *d;
    return std::nullopt;
}

const ValueArray* Value::asArray() const {
    if (auto* a = std::get_if<std::shared_ptr<const ValueArray>>(&v_)) return a->get();
    return nullptr;
}

const ValueDict* Value::asDictionary() const {
    if (auto* d = std::get_if<std::shared_ptr<const ValueDict>>(&v_)) return d->get();
    return nullptr;
}

const Value* Value::find(const std::string& key) const {
    const ValueDict* d = asDictionary();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// Arrays and dictionaries are held by shared pointer, so comparing the variants would compare
// addresses; their contents are compared instead. The type check first makes the dereferences
// valid and keeps integer 1 unequal to real 1.0.
bool Value::operator==(const Value& other) const {
    if (type() != other.type()) return false;
    if (auto* a = asArray()) return *a == *other.asArray();
    if (auto* d = asDictionary()) return *d == *other.asDictionary();
    return v_ == other.v_;
}

} // namespace pierwick::platform
