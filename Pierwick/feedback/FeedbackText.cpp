#include "FeedbackText.h"

#include <cstdint>
#include <vector>

namespace pierwick::FeedbackText {

namespace {

struct CodePoint {
    std::uint32_t value;
    size_t start, end;
};

// Decodes leniently: a malformed byte stands for itself, so nothing is ever dropped.
std::vector<CodePoint> decode(std::string_view s) {
    std::vector<CodePoint> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + n > s.size()) n = 1;
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) {
                n = 1, cp = c;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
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
        bool joined = !first && (extendsPrevious(point.value) || previous == 0x200D ||
                                 (previous == '\r' && point.value == '\n'));
        if (!joined) ++count;
        previous = point.value;
        first = false;
    }
    return count;
}

} // namespace pierwick::FeedbackText
