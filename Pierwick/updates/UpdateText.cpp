#include "Pierwick/updates/UpdateText.h"

#include <cstdint>

namespace pierwick::UpdateText {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Length of the valid UTF-8 sequence at `i`, or 0.
size_t sequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b = byte(i);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    std::uint32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

std::string clean(std::string_view text, std::size_t maxCharacters, bool keepLineBreaks) {
    std::string out;
    std::size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        if (characters == maxCharacters) {
            out += kEllipsis;
            break;
        }
        size_t n = sequenceLength(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (n == 0) {
            out += kReplacement;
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
