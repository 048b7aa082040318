#pragma once
// Where the preview panel stands: beside the Dock icon on the side facing into the screen,
// overlapping the icon a little, kept inside the screen, and where it slides in from.
// Bottom-left coordinates throughout.

#include "DockObserver.h"

#include "Platform/Geometry.h"

namespace pierwick::PreviewPlacement {

// How far the panel's near edge reaches over the icon.
constexpr double kIconOverlap = 8;
// The margin kept between the panel and the screen's edges.
constexpr double kScreenInset = 4;
// How far toward the Dock an appearing panel starts.
constexpr double kSlideDistance = 10;

// The panel of `size` beside the icon `icon`, before clamping.
platform::BottomLeftRect beside(const platform::BottomLeftRect& icon, platform::Size size,
                                DockObserver::Orientation orientation);
// `frame` moved into `screen` inset by kScreenInset; a frame larger than that area ends flush
// with its right or top edge.
platform::BottomLeftRect clamp(const platform::BottomLeftRect& frame, const platform::BottomLeftRect& screen);
// Where an appearing panel starts: `frame` moved kSlideDistance toward the Dock.
platform::BottomLeftRect slideStart(const platform::BottomLeftRect& frame,
                                    DockObserver::Orientation orientation);

} // namespace pierwick::PreviewPlacement
