/*
 * Extracts sets of 64-bit Space ids from loosely typed window-server answers, passing each number
 * through unsigned64(). One unreadable member empties the whole result of spaceIDs(), while
 * currentSpaceIDs() insists on dictionaries but skips a display whose id is absent or unreadable.
 */
#include "Pierwick/access/Spaces.h"

namespace pierwick::Spaces {

using platform::Value;

namespace {
constexpr int kAllSpaces = 7;

// A number as the unsigned 64-bit value the window server meant.
std::optional<std::uint64_t> unsigned64(const Value& v) {
    // The cast keeps the bits of a negative number: -1 becomes 18446744073709551615.
    if (auto i = v.asInteger()) return static_cast<std::uint64_t>(*i);
    // The upper bound is 2^64; converting a real outside the range is undefined in C++, and NaN
    // fails the comparison as well.
    if (auto r = v.asReal(); r && *r >= 0 && *r < 18446744073709551616.0)
        return static_cast<std::uint64_t>(*r);
    return std::nullopt;
}
} // namespace

std::set<std::uint64_t> spaceIDs(platform::WindowServer& server, std::uint32_t ofWindow) {
    auto answer = server.copySpacesForWindows(kAllSpaces, {ofWindow});
    const platform::ValueArray* list = answer ? answer->asArray() : nullptr;
    if (!list) return {};
    std::set<std::uint64_t> ids;
    for (const Value& member : *list) {
        auto id = unsigned64(member);
        if (!id) return {};
        ids.insert(*id);
    }
    return ids;
}

std::set<std::uint64_t> currentSpaceIDs(platform::WindowServer& server) {
    auto answer = server.copyManagedDisplaySpaces();
    const platform::ValueArray* displays = answer ? answer->asArray() : nullptr;
    if (!displays) return {};
    for (const Value& display : *displays)
        if (!display.isDictionary()) return {};
    std::set<std::uint64_t> ids;
    for (const Value& display : *displays) {
        const Value* current = display.find("Current Space");
        const Value* id = current ? current->find("id64") : nullptr;
        if (auto n = id ? unsigned64(*id) : std::nullopt) ids.insert(*n);
    }
    return ids;
}

} // namespace pierwick::Spaces
