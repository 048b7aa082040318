/*
 * Checks the arithmetic that turns a zone into a rectangle and a pointer position into a zone,
 * with no desktop involved. Rectangles have their origin at the bottom left, so a top zone has the
 * larger y. Parts are split first, then margins are taken off.
 */
#include "Pierwick/windows/SnapZone.h"

#include <gtest/gtest.h>

namespace pierwick {
namespace {

using platform::BottomLeftRect;
using Z = SnapZone;

// Half of 1441 is 720.5, which rounds to 721 for the left part and leaves 720 for the right; 875
// splits into 438 below and 437 above.
TEST(SnapZone, OddSidesGiveTheLargerShareToLeftAndBottomParts) {
    const BottomLeftRect r{0, 0, 1441, 875};
    struct Case {
        Z zone;
        BottomLeftRect expected;
    } cases[] = {
        {Z::leftHalf, {0, 0, 721, 875}},
        {Z::rightHalf, {721, 0, 720, 875}},
        {Z::bottomHalf, {0, 0, 1441, 438}},
        {Z::topHalf, {0, 438, 1441, 437}},
        {Z::maximize, r},
        {Z::topRight, {721, 438, 720, 437}},
        {Z::bottomLeft, {0, 0, 721, 438}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapZones::frame(c.zone, r), c.expected) << rawValue(c.zone);
    // Offset origins shift frames; the split comes from the size alone.
    EXPECT_EQ(SnapZones::frame(Z::rightHalf, {1440, 70, 1441, 800}), (BottomLeftRect{2161, 70, 720, 800}));
    // The half is rounded to the nearest point, not up: 720.2 gives 720.
    EXPECT_EQ(SnapZones::frame(Z::leftHalf, {0, 0, 1440.4, 800}).width, 720);
}

TEST(SnapZone, MarginsKeepEdgesAndHalveTheGapBetweenTiles) {
    const BottomLeftRect r{0, 0, 1440, 900};
    // A side on the edge loses the full 8 and a side on the split loses 4, so 720 becomes 708. The
    // right tile starts at 724, 8 after the left one ends at 716.
    EXPECT_EQ(SnapZones::frame(Z::leftHalf, r, 8), (BottomLeftRect{8, 8, 708, 884}));
    EXPECT_EQ(SnapZones::frame(Z::rightHalf, r, 8), (BottomLeftRect{724, 8, 708, 884}));
    EXPECT_EQ(SnapZones::frame(Z::maximize, r, 8), (BottomLeftRect{8, 8, 1424, 884}));
    EXPECT_EQ(SnapZones::frame(Z::topLeft, r, 8), (BottomLeftRect{8, 454, 708, 438}));
    EXPECT_EQ(SnapZones::frame(Z::bottomLeft, r, 8), (BottomLeftRect{8, 8, 708, 438}));
    EXPECT_EQ(SnapZones::frame(Z::leftHalf, {0, 0, 1440, 875}, 8), (BottomLeftRect{8, 8, 708, 859}));
    // A zero or negative margin counts as none.
    for (double m : {0.0, -4.0})
        EXPECT_EQ(SnapZones::frame(Z::topRight, r, m), SnapZones::frame(Z::topRight, r));
}

// The grid has three columns and three rows, and its bottom centre cell has no zone. Columns are
// 480 wide, with x = 480 already in the middle one. Points outside the visible frame count for the
// nearest cell, so (-20, 450) gives the left half.
TEST(SnapZone, GridCellsUnderThePointer) {
    platform::Screen s;
    s.visibleFrame = {0, 0, 1440, 875};
    struct Case {
        double x, y;
        std::optional<Z> zone;
    } cases[] = {
        {100, 800, Z::topLeft},     {720, 500, Z::maximize},   {720, 100, std::nullopt},
        {1439, 10, Z::bottomRight}, {480, 500, Z::maximize},   {100, 1000, Z::topLeft},
        {-20, 450, Z::leftHalf},    {1300, 450, Z::rightHalf}, {1300, 870, Z::topRight},
        {720, 880, Z::maximize},    {10, 10, Z::bottomLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapZones::gridZone({c.x, c.y}, s), c.zone) << c.x << "," << c.y;
    // An area without width has no cells, so there is no zone.
    s.visibleFrame = {0, 0, 0, 875};
    EXPECT_EQ(SnapZones::gridZone({0, 100}, s), std::nullopt);
}

TEST(SnapZone, NamesAreExact) {
    EXPECT_EQ(fromRaw<Z>("maximize"), Z::maximize);
    // Matching is case-sensitive, and an unknown name gives no zone.
    EXPECT_EQ(fromRaw<Z>("Maximize"), std::nullopt);
    EXPECT_EQ(fromRaw<Z>(""), std::nullopt);
    // Four halves, four quarters and maximize.
    EXPECT_EQ(allCases<Z>().size(), 9u);
}

} // namespace
} // namespace pierwick
