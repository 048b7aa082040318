#pragma once
// Text forms of values: JSON as the status report prints it, and the plain form of a setting's value.

#include "Platform/Value.h"

#include <optional>
#include <string>

namespace pierwick::ValueText {

// Pretty-printed JSON: two spaces per level, " : " between key and value, keys sorted, slashes
// unescaped. Empty when the value cannot be written as JSON (data, dates, non-finite numbers).
std::optional<std::string> json(const platform::Value& value);
// JSON when possible, else the plain form.
std::string jsonText(const platform::Value& value);
// The plain form: text as itself, true/false, whole numbers as digits, reals with a fraction
// ("0.5", "220.0"), lists as ["a", "b"], dictionaries as {key = value; …}, null as "null".
std::string plain(const platform::Value& value);
// The shortest text that reads back as the same double, always with a fraction or exponent.
std::string real(double d);

} // namespace pierwick::ValueText
