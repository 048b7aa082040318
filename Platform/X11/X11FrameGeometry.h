#pragma once
// A client window's frame as a person sees it, and the request that puts that frame on a target.
//
// The frame is the client rectangle (with its border) plus the manager's decorations
// (_NET_FRAME_EXTENTS) minus the invisible margin that a client drawing its own decorations keeps
// around them for its shadow (_GTK_FRAME_EXTENTS). A request is _NET_MOVERESIZE_WINDOW geometry
// with north-west gravity: x and y are where the manager's frame goes (the client's own outer
// corner where it has none), width and height the client's size, kept within the client's
// WM_NORMAL_HINTS minimum and maximum. Every request carries all four: a manager may fill in a
// field left out with a size of its own (fluxbox takes its frame's height, title bar included).

#include "X11ScreenLayout.h"

#include <cstdint>
#include <vector>

namespace pierwick::x11 {

struct X11FrameGeometry {
    using Rect = X11ScreenLayout::Rect;
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
        // From a property's four words (left, right, top, bottom); none when it has fewer.
        static Extents from(const std::vector<std::uint32_t>& words);
        bool operator==(const Extents&) const = default;
    };
    // WM_NORMAL_HINTS sizes; 0 where the client gives none.
    struct SizeHints {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0, widthIncrement = 0, heightIncrement = 0;
        static SizeHints from(const std::vector<std::uint32_t>& words);
        // `width` × `height` kept within the minimum and maximum (and at least 1).
        std::pair<int, int> clamped(int width, int height) const;
    };

    Rect client; // root coordinates of the client's inside
    int border = 0;
    Extents decorations; // _NET_FRAME_EXTENTS
    Extents shadow;      // _GTK_FRAME_EXTENTS
    SizeHints hints;

    // The frame a person sees, in root coordinates.
    Rect frame() const;
    // The request that puts the frame on `target` (root coordinates).
    Rect request(const Rect& target) const;
    // Whether this (read after `sent` was asked) shows the request done: the frame's corner where it
    // was asked to be, and the client's size the one sent or smaller by less than one of its
    // increments (a manager rounds a character-cell client's size down to whole cells).
    bool reached(const Rect& sent) const;
    // Whether the client has the size sent (as in reached()), wherever it is.
    bool sized(const Rect& sent) const;
};

} // namespace pierwick::x11
