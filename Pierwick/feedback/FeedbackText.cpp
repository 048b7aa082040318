/*
 * Trims and counts UTF-8 text by code points instead of bytes. Both jobs start with decode(),
 * which keeps the byte range of each code point, so trimming can cut the original text without
 * encoding it again. The two public trimming functions differ only in the test they give to
 * trimming().
 */
#include "FeedbackText.h"

#include "Platform/Utf8.h"

#include <cstdint>
#include <vector>

namespace pierwick::FeedbackText {

namespace {

// The value with its half-open byte range [start, end) in the source text.
struct CodePoint {
    std::uint32_t value;
    size_t start, end;
};

// Decodes leniently: a byte that starts no valid sequence stands for itself, so nothing is ever dropped.
std::vector<CodePoint> decode(std::string_view s) {
    std::vector<CodePoint> out;
    for (size_t i = 0; i < s.size();) {
        auto [cp, n] = platform::Utf8::decode(s, i);
        if (n == 0) cp = static_cast<unsigned char>(s[i]), n = 1;
        out.push_back({cp, i, i + n});
        i += n;
    }
    return out;
}

bool isSpace(std::uint32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isLineBreak(std::uint32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Code points that are drawn as part of the character before them, by range; 0x200D is the
// zero-width joiner.
bool extendsPrevious(std::uint32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200D;
}

template <class Drop> std::string trimming(std::string_view text, Drop drop) {
    auto points = decode(text);
    size_t first = 0, last = points.size();
    while (first < last && drop(points[first].value))
        ++first;
    while (last > first && drop(points[last - 1].value))
        --last;
    // Empty input and text that was dropped entirely end here, before points[last - 1] could reach
    // below the start.
    if (first == last) return {};
    return std::string(text.substr(points[first].start, points[last - 1].end - points[first].start));
}

} // namespace

std::string trimmingSpaces(std::string_view text) {
    return trimming(text, isSpace);
}

std::string trimmingSpacesAndLineBreaks(std::string_view text) {
    return trimming(text, [](std::uint32_t c) { return isSpace(c) || isLineBreak(c); });
}

size_t characterCount(std::string_view text) {
    size_t count = 0;
    std::uint32_t previous = 0;
    bool first = true;
    for (const auto& point : decode(text)) {
        // The first code point always counts, even a lone combining mark. "e" followed by U+0301
        // counts 1, and so do two emoji with a joiner between them: the joiner extends the first,
        // and the second follows a joiner.
        bool joined = !first && (extendsPrevious(point.value) || previous == 0x200D ||
                                 (previous == '\r' && point.value == '\n'));
        if (!joined) ++count;
        previous = point.value;
        first = false;
    }
    return count;
}

} // namespace pierwick::FeedbackText
