// The frame a person sees and the request that puts it on a target, with the decorations, shadows
// and size hints that the window managers and clients of the X11 trials showed.

#include "Platform/X11/X11FrameGeometry.h"

#include <gtest/gtest.h>

using pierwick::x11::X11FrameGeometry;
using Rect = X11FrameGeometry::Rect;

namespace {
// Joins all four fields into one string, so comparing two texts compares whole rectangles and a
// failure prints both, as in "0,0 798x856".
std::string text(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}
// WM_NORMAL_HINTS words with a minimum, a maximum and increments (0 where not given).
std::vector<std::uint32_t> hintWords(int minW, int minH, int maxW, int maxH, int incW = 0, int incH = 0) {
    // Each flag bit declares one pair of words as given, and the width alone decides it: a height
    // passed with a zero width would go undeclared. hintWords(10, 17, 0, 0, 6, 13) sets bits 4 and
    // 6, so flags is 0x50.
    std::uint32_t flags = (minW ? 1u << 4 : 0) | (maxW ? 1u << 5 : 0) | (incW ? 1u << 6 : 0);
    // The full 18 words of the property: flags, four unused, then the minimum, maximum and
    // increment pairs from index 5. The order matters, since the reader finds each pair by its
    // position.
    return {flags,
            0,
            0,
            0,
            0,
            std::uint32_t(minW),
            std::uint32_t(minH),
            std::uint32_t(maxW),
            std::uint32_t(maxH),
            std::uint32_t(incW),
            std::uint32_t(incH),
            0,
            0,
            0,
            0,
            0,
            0,
            1};
}
} // namespace

TEST(X11FrameGeometry, TheSeenFrameGoesOnTheTargetWithinTheClientsSizeHints) {
    struct Case {
        const char* window;
        // Initialised in the order client rectangle, border width, decorations, shadow, size
        // hints. Both sets of extents give the two sides first, then top and bottom.
        X11FrameGeometry geometry;
        Rect frame;   // what a person sees now
        Rect target;  // where it is to go
        Rect request; // north-west gravity: the manager's frame corner and the client's size
    };
    // Decorations and borders come off the target's size, and a shadow is added to it. For xterm
    // 800 - 1 - 1 = 798 and 880 - 20 - 4 = 856, not rounded to the 6 by 13 increments. For the
    // shadowed window 800 + 26 + 26 = 852, with the corner moved out to -26, -23. Minimum and
    // maximum apply last: 600 - 2 = 598 becomes 700.
    const std::vector<Case> cases{
        {"xterm on fluxbox (title bar and handle)",
         {{101, 120, 484, 316},
          0,
          {1, 1, 20, 4},
          {},
          X11FrameGeometry::SizeHints::from(hintWords(10, 17, 0, 0, 6, 13))},
         {100, 100, 486, 340},
         {0, 0, 800, 880},
         {0, 0, 798, 856}},
        {"GTK header bar with its shadow on xfwm4's compositor",
         {{774, 230, 852, 699},
          0,
          {},
          {26, 26, 23, 29},
          X11FrameGeometry::SizeHints::from(hintWords(434, 182, 0, 0))},
         {800, 253, 800, 647},
         {0, 0, 800, 900},
         {-26, -23, 852, 952}},
        {"GTK header bar without a compositor (no shadow, no decorations)",
         {{790, 244, 810, 656}, 0, {}, {}, {}},
         {790, 244, 810, 656},
         {800, 0, 800, 874},
         {800, 0, 800, 874}},
        {"a window with a border of its own",
         {{12, 12, 300, 200}, 2, {}, {}, {}},
         {10, 10, 304, 204},
         {0, 0, 404, 304},
         {0, 0, 400, 300}},
        {"a fixed-size window keeps its size at the target's corner",
         {{705, 224, 300, 300},
          0,
          {5, 5, 24, 5},
          {},
          X11FrameGeometry::SizeHints::from(hintWords(300, 300, 300, 300))},
         {700, 200, 310, 329},
         {800, 0, 800, 874},
         {800, 0, 300, 300}},
        {"a maximum smaller than the zone is kept",
         {{1, 20, 300, 300},
          0,
          {1, 1, 20, 4},
          {},
          X11FrameGeometry::SizeHints::from(hintWords(100, 100, 500, 400))},
         {0, 0, 302, 324},
         {0, 0, 1600, 880},
         {0, 0, 500, 400}},
        {"a minimum larger than the zone is kept",
         {{1, 20, 700, 500},
          0,
          {1, 1, 20, 4},
          {},
          X11FrameGeometry::SizeHints::from(hintWords(700, 500, 0, 0))},
         {0, 0, 702, 524},
         {800, 440, 600, 440},
         {800, 440, 700, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.geometry.frame()), text(c.frame)) << c.window;
        EXPECT_EQ(text(c.geometry.request(c.target)), text(c.request)) << c.window;
    }
}

TEST(X11FrameGeometry, APlacementIsDoneWhenTheCornerIsOnTargetAndTheSizeWithinOneIncrement) {
    // The client is 2 short of the request both ways, less than the increments of 6 and 13.
    X11FrameGeometry xterm{{1, 20, 796, 854},
                           0,
                           {1, 1, 20, 4},
                           {},
                           X11FrameGeometry::SizeHints::from(hintWords(10, 17, 0, 0, 6, 13))};
    EXPECT_TRUE(xterm.reached({0, 0, 798, 856})) << "rounded down to whole cells";
    xterm.client.width = 790;
    EXPECT_FALSE(xterm.reached({0, 0, 798, 856})) << "one cell short";
    // The width goes back first, so that only the corner can fail the next check.
    xterm.client.width = 796;
    xterm.client.x = 2;
    EXPECT_FALSE(xterm.reached({0, 0, 798, 856})) << "a pixel off";
    // The rectangle passed is the request, shadow included, not the frame a person sees.
    X11FrameGeometry gtk{{-26, -23, 852, 952}, 0, {}, {26, 26, 23, 29}, {}};
    EXPECT_TRUE(gtk.reached({-26, -23, 852, 952}));
    EXPECT_FALSE(gtk.reached({-26, -23, 852, 951})) << "larger than asked";
}

TEST(X11FrameGeometry, ReadsOnlyTheHintsAndExtentsGiven) {
    const auto minOnly = X11FrameGeometry::SizeHints::from(hintWords(10, 17, 0, 0));
    // The maximum words are zero but undeclared, so 5000 must pass through.
    EXPECT_EQ(minOnly.clamped(5, 5000), (std::pair{10, 5000}));
    // The flags declare a minimum and a maximum whose words are absent. With no hints left, sizes
    // are still raised to 1.
    EXPECT_EQ(X11FrameGeometry::SizeHints::from({0x30, 0, 0}).clamped(0, -3), (std::pair{1, 1}))
        << "too short: none";
    EXPECT_EQ(X11FrameGeometry::Extents::from({1, 2, 3}), X11FrameGeometry::Extents{});
    EXPECT_EQ(X11FrameGeometry::Extents::from({1, 2, 3, 4}), (X11FrameGeometry::Extents{1, 2, 3, 4}));
}
