/*
 * Looks a character up among the specials, then among runs that share an offset, and otherwise
 * appends it unchanged. Both lookups are binary searches, so the tables must stay sorted by
 * `character` and `first`.
 */
#include "UpperCase.h"

#include "Platform/Utf8.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace pierwick::UpperCase {

namespace {

struct UpperRun {
    char32_t first, last;
    int step, offset;
};
struct UpperSpecial {
    char32_t character;
    std::array<char32_t, 3> upper; // unused places are 0
};

#include "UpperCaseTable.inc"

} // namespace

void append(std::string& out, char32_t c) {
    const auto special = std::lower_bound(std::begin(kUpperSpecials), std::end(kUpperSpecials), c,
                                          [](const UpperSpecial& s, char32_t x) { return s.character < x; });
    if (special != std::end(kUpperSpecials) && special->character == c) {
        for (char32_t u : special->upper)
            if (u) platform::Utf8::append(out, u);
        return;
    }
    // The last run that starts at or before c.
    const auto after = std::upper_bound(std::begin(kUpperRuns), std::end(kUpperRuns), c,
                                        [](char32_t x, const UpperRun& r) { return x < r.first; });
    if (after != std::begin(kUpperRuns)) {
        const UpperRun& run = *std::prev(after);
        // A run holds every `step`-th character: with a first of 0x100 and a step of 2, 0x102
        // belongs to it and 0x101 does not.
        if (c <= run.last && (c - run.first) % static_cast<char32_t>(run.step) == 0) {
            // The offset can be negative, so the sum is made in a signed type.
            platform::Utf8::append(out, static_cast<char32_t>(static_cast<long>(c) + run.offset));
            return;
        }
    }
    platform::Utf8::append(out, c);
}

} // namespace pierwick::UpperCase
