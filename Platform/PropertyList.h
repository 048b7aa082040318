#pragma once
// Property-list files: the binary form ("bplist00", as the system writes preferences) and the XML form.

#include "Platform/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace pierwick::platform::PropertyList {

// Reads either form; empty when the bytes are no well-formed property list.
std::optional<platform::Value> decode(std::string_view bytes);
std::string encodeBinary(const platform::Value& value);
std::string encodeXml(const platform::Value& value);

} // namespace pierwick::platform::PropertyList
