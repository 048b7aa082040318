#pragma once
// Full Unicode upper-casing of single characters, as key names need it: a keyboard layout here can
// give a letter of any script. Some characters become several (ß gives "SS").

#include <string>

namespace pierwick::UpperCase {

// Appends the upper case of `c` to `out` as UTF-8; a character without one is appended as it is.
void append(std::string& out, char32_t c);

} // namespace pierwick::UpperCase
