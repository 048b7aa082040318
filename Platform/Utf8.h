#pragma once
// UTF-8 text: the one decoder every layer uses, checking sequences, appending characters and the
// conversions to and from UTF-16.

#include <cstddef>
#include <string>
#include <string_view>

namespace pierwick::platform::Utf8 {

// One character read from the text: its code point and the length of its sequence (1 to 4).
struct Decoded {
    char32_t character = 0;
    // 0 when no valid sequence starts there (a stray continuation byte, a cut or overlong sequence, a
    // surrogate, beyond U+10FFFF).
    std::size_t length = 0;
};
// The character whose sequence starts at byte `i` of `text`.
Decoded decode(std::string_view text, std::size_t i);
// The length of the valid sequence that starts at byte `i` of `text` (1 to 4), or 0 when none does.
std::size_t sequenceLength(std::string_view text, std::size_t i);
bool isValid(std::string_view text);
// Appends the character `c` (at most U+10FFFF) as UTF-8.
void append(std::string& out, char32_t c);

// Each byte that starts no valid sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view text);

} // namespace pierwick::platform::Utf8
