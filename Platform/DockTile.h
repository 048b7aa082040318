#pragma once
// An application's tile in the Dock, as the Dock hands it to a Dock-tile plug-in: its size, and an
// optional content view (a picture scaled to the tile) drawn instead of the application's icon.

#include <optional>
#include <string>

namespace pierwick::platform {

class DockTile {
  public:
    // A view showing the picture file at `picturePath`, with the frame (0, 0, width, height) in points,
    // scaled proportionally up or down.
    struct ImageView {
        std::string picturePath;
        double width = 0;
        double height = 0;
        bool operator==(const ImageView&) const = default;
    };

    virtual ~DockTile() = default;

    // The tile's current size in points.
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual bool hasContentView() const = 0;
    // None: the Dock draws the application bundle's own icon again.
    virtual void setContentView(const std::optional<ImageView>& view) = 0;
    // Draws the tile again with its current content.
    virtual void display() = 0;
};

} // namespace pierwick::platform
