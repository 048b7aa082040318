#pragma once
// Text forms of values: JSON as the status report prints it, and the plain form of a setting's value.

#include "Platform/Value.h"

#include <optional>
#include <string>

namespace pierwick::ValueText {

// Text that is safe to print on a terminal or in a line-based listing: bytes that are not UTF-8 become
// U+FFFD, control characters (C0, DEL, C1, line breaks included) become escapes such as \u001B.
std::string printable(const std::string& text);
// Pretty-printed JSON: two spaces per level, " : " between key and value, keys sorted, slashes
// unescaped. Empty when the value cannot be written as JSON (data, dates, non-finite numbers).
std::optional<std::string> json(const platform::Value& value);
// JSON when possible, else the plain form.
std::string jsonText(const platform::Value& value);
// JSON strings carry U+FFFD for bytes that are not UTF-8 and escapes for every control character.
// The plain form: text as printable() makes it, true/false, whole numbers as digits, reals with a fraction
// ("0.5", "220.0"), lists as ["a", "b"], dictionaries as {key = value; …}, null as "null".
std::string plain(const platform::Value& value);
// The shortest text that reads back as the same double, always with a fraction or exponent.
std::string real(double d);
// ASCII letters made lower case; other bytes kept.
std::string asciiLowercased(std::string text);

} // namespace pierwick::ValueText
