#pragma once
// The two global coordinate spaces meet here and only here: flipping a rectangle or point between
// top-left and bottom-left coordinates (y' = H − maxY, H being the first screen's height), and
// finding the screen that holds a pointer location.

#include "Platform/Screens.h"

#include <optional>

namespace pierwick::Coordinates {

// The height of the first screen's frame, 0 without screens.
double firstScreenHeight(platform::Screens& screens);

// The same rectangle in the other space, standardised (non-negative width and height).
platform::BottomLeftRect flipped(const platform::TopLeftRect& r, platform::Screens& screens);
platform::TopLeftRect flipped(const platform::BottomLeftRect& r, platform::Screens& screens);
platform::BottomLeftPoint flipped(platform::TopLeftPoint p, platform::Screens& screens);
platform::TopLeftPoint flipped(platform::BottomLeftPoint p, platform::Screens& screens);

// The first screen whose frame holds the point (left and top edges inside, right and bottom edges
// outside), else the main screen, which may be absent too.
std::optional<platform::Screen> screen(platform::BottomLeftPoint containing, platform::Screens& screens);

// True when the frame overlaps at least one screen; false without screens.
bool isOnSomeScreen(const platform::TopLeftRect& frame, platform::Screens& screens);

} // namespace pierwick::Coordinates
