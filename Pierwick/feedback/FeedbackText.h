#pragma once
// Text rules of the feedback form on UTF-8 text: trimming at both ends and counting characters as
// a reader sees them.

#include <string>
#include <string_view>

namespace pierwick::FeedbackText {

// Without white space (spaces of every kind and tabs) at either end; line breaks stay.
std::string trimmingSpaces(std::string_view text);
// Without white space and line breaks at either end.
std::string trimmingSpacesAndLineBreaks(std::string_view text);
// User-perceived characters: combining marks, variation selectors, skin-tone modifiers and what a
// zero-width joiner joins count with the character before them, and CR LF counts once.
size_t characterCount(std::string_view text);

} // namespace pierwick::FeedbackText
