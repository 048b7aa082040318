#pragma once
// The JSON of feedback requests: a flat object of text members written compactly, and the one
// member read back from a server's answer.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pierwick::FeedbackJson {

// One object of text members: compact, members in ascending order of their names, "/" written as
// "\/", the quotation mark, the reverse solidus and control characters escaped, the rest as UTF-8.
// Empty when a name or value is not valid UTF-8 (it cannot be written as JSON text).
std::optional<std::string> write(const std::map<std::string, std::string>& members);

// The text of the member `name` when `json` is one JSON object holding it as text; empty when the
// JSON is malformed, not an object, lacks the member or holds something else there.
std::optional<std::string> textMember(std::string_view json, std::string_view name);

} // namespace pierwick::FeedbackJson
