#pragma once
// What a window tile of the Dock preview shows and does, apart from drawing: its picture area's
// size, its title and state symbol, which buttons it offers on hover, and the actions of a click
// and of its buttons. Every action ends in `done` (the preview then hides), whatever the
// Accessibility calls answered.

#include "Pierwick/access/WindowInfo.h"

#include "Platform/Ports.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::WindowTileActions {

constexpr double kPictureAspect = 0.62;

enum class Button { close, minimize };

// What a click on a tile reaches: the window's element and its application.
using Ports = platform::Ports<platform::Accessibility, platform::Workspace>;

struct StateSymbol {
    std::string symbol;
    std::string tooltip; // empty: none
};

// The picture area's height for a tile `width` points wide, to the nearest point (halves up).
int pictureHeight(double width);
// The title, or "Untitled" for an empty one.
std::string title(const WindowInfo& window);
// "minus.circle" for a minimised window, "rectangle.stack" ("On another Space") for one that is
// not on screen, else none.
std::optional<StateSymbol> stateSymbol(const WindowInfo& window);
// The buttons a hovered tile shows: close and minimise, only for a window with an Accessibility element.
std::vector<Button> buttons(const WindowInfo& window);
// The symbol a button shows: "xmark"; "plus" to restore a minimised window, else "minus".
std::string buttonSymbol(Button button, const WindowInfo& window);

// A click on the tile: brings the window forward (un-minimised, its application active, raised and focused).
void focus(Ports platform, const WindowInfo& window, const std::function<void()>& done);
// A button: close presses the window's close button when it has one; minimise toggles whether the
// window is minimised.
void press(Button button, const WindowInfo& window, const std::function<void()>& done);

} // namespace pierwick::WindowTileActions
