#pragma once
// UTF-8 text: checking sequences and appending characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace pierwick::Utf8 {

// The length of the valid sequence that starts at byte `i` of `text` (1 to 4), or 0 when none does
// (a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t sequenceLength(std::string_view text, std::size_t i);
bool isValid(std::string_view text);
// Appends the character `c` (at most U+10FFFF) as UTF-8.
void append(std::string& out, char32_t c);

} // namespace pierwick::Utf8
