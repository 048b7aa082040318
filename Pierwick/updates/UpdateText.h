#pragma once
// Texts that come from the update feed, made safe to show: plain text only, bounded in length,
// without control characters, and with menu mnemonics escaped where a menu shows them.

#include <string>
#include <string_view>

namespace pierwick::UpdateText {

inline constexpr std::size_t kMaxVersionCharacters = 32;
inline constexpr std::size_t kMaxNotesCharacters = 4000;

// One line: line breaks, tabs and other control characters become spaces; invalid UTF-8 becomes
// U+FFFD; longer than `maxCharacters` characters: cut and ended with "…".
std::string line(std::string_view text, std::size_t maxCharacters = kMaxVersionCharacters);
// Several lines: as `line`, but line breaks stay.
std::string notes(std::string_view text, std::size_t maxCharacters = kMaxNotesCharacters);
// For a menu item's or button's title, where "&" marks a mnemonic: every "&" doubled.
std::string escapingMnemonics(std::string_view text);

} // namespace pierwick::UpdateText
