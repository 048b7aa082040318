#pragma once
// JSON text read strictly into a property-list value, as the system's JSON reader does with its
// default options: the top level is an object or an array; text must be valid UTF-8; null reads as a
// null value; whole numbers that fit read as integers, others as reals. Nesting is bounded, so hostile
// input cannot exhaust the stack.

#include "Platform/Value.h"

#include <optional>
#include <string_view>

namespace pierwick::JsonDecoder {

inline constexpr int kMaxDepth = 128;

// Empty when the text is no JSON object or array (trailing white space aside).
std::optional<platform::Value> decode(std::string_view text);

} // namespace pierwick::JsonDecoder
