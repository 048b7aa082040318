#pragma once
// A property-list value: null, bool, integer, real, string, data, date, array or dictionary.
// Bool, integer and real are always kept apart.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pierwick::platform {

class Value;
using ValueArray = std::vector<Value>;
using ValueDict = std::map<std::string, Value>;
using Bytes = std::vector<std::uint8_t>;

// Seconds since 2001-01-01 00:00:00 UTC, as property lists store dates.
struct Date {
    double secondsSinceReference = 0;
    bool operator==(const Date&) const = default;
};

class Value {
  public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Bytes d) : v_(std::move(d)) {}
    Value(Date d) : v_(d) {}
    Value(ValueArray a) : v_(std::make_shared<ValueArray>(std::move(a))) {}
    Value(ValueDict d) : v_(std::make_shared<ValueDict>(std::move(d))) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Typed access: empty when the value holds another type.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const;
    // Integer or real, as a double.
    std::optional<double> asNumber() const;
    const std::string* asString() const { return std::get_if<std::string>(&v_); }
    const Bytes* asData() const { return std::get_if<Bytes>(&v_); }
    std::optional<Date> asDate() const;
    const ValueArray* asArray() const;
    const ValueDict* asDictionary() const;

    // Dictionary lookup; nullptr when this is no dictionary or the key is absent.
    const Value* find(const std::string& key) const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Date,
                 std::shared_ptr<const ValueArray>, std::shared_ptr<const ValueDict>>
        v_;
};

} // namespace pierwick::platform
