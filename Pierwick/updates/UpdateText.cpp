/*
 * Copies feed text one UTF-8 sequence at a time into a form fit for display. One shared routine
 * serves single lines and notes, which differ in whether line feeds survive and in their default
 * limits. Mnemonic escaping is a separate step for the caller.
 */
#include "Pierwick/updates/UpdateText.h"

#include "Platform/Utf8.h"

namespace pierwick::UpdateText {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

std::string clean(std::string_view text, std::size_t maxCharacters, bool keepLineBreaks) {
    std::string out;
    std::size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        // Tested before the next character is read, so the ellipsis appears only when text is
        // left: with a limit of 3, "abc" stays whole and "abcd" becomes "abc…".
        if (characters == maxCharacters) {
            out += kEllipsis;
            break;
        }
        size_t n = platform::Utf8::sequenceLength(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (n == 0) {
            out += kReplacement;
            // Steps over one bad byte; with zero the loop would never advance.
            n = 1;
        } else if (n == 1 && c == '\n' && keepLineBreaks) {
            out.push_back('\n');
        } else if (n == 1 && (c < 0x20 || c == 0x7F)) {
            out.push_back(' ');
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
        ++characters;
    }
    return out;
}

} // namespace

std::string line(std::string_view text, std::size_t maxCharacters) {
    return clean(text, maxCharacters, false);
}

std::string notes(std::string_view text, std::size_t maxCharacters) {
    return clean(text, maxCharacters, true);
}

std::string escapingMnemonics(std::string_view text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '&') out.push_back('&');
    }
    return out;
}

} // namespace pierwick::UpdateText
