/*
 * Works out what a tile shows from a WindowInfo and carries out its clicks, keeping no state
 * between calls. A tile asks for its buttons and symbols, then hands the pressed one back with the
 * window. Both actions call `done` last and accept an empty one.
 */
#include "WindowTileActions.h"

#include "Pierwick/access/WindowFocus.h"

#include <cmath>

namespace pierwick::WindowTileActions {

int pictureHeight(double width) {
    // A width of 201 gives 124.62, so 125.
    return static_cast<int>(std::lround(width * kPictureAspect));
}

std::string title(const WindowInfo& window) {
    return window.title.empty() ? "Untitled" : window.title;
}

std::optional<StateSymbol> stateSymbol(const WindowInfo& window) {
    // Tested first, so a minimised window that is also off screen gets this symbol.
    if (window.isMinimized) return StateSymbol{"minus.circle", ""};
    if (!window.isOnScreen) return StateSymbol{"rectangle.stack", "On another Space"};
    return std::nullopt;
}

std::vector<Button> buttons(const WindowInfo& window) {
    if (!window.element) return {};
    return {Button::close, Button::minimize};
}

std::string buttonSymbol(Button button, const WindowInfo& window) {
    if (button == Button::close) return "xmark";
    return window.isMinimized ? "plus" : "minus";
}

void focus(Ports platform, const WindowInfo& window, const std::function<void()>& done) {
    WindowFocus::focus(platform.accessibility, platform.workspace, window);
    if (done) done();
}

void press(Button button, const WindowInfo& window, const std::function<void()>& done) {
    // Without an element nothing is pressed or set, but `done` still runs.
    if (window.element) {
        const AXUIElement& element = *window.element;
        platform::Accessibility& ax = element.accessibility();
        if (button == Button::close) {
            if (auto close = element.element(platform::AXAttribute::closeButton))
                ax.performAction(close->element(), platform::AXAction::press);
        } else {
            // Toggles from the state recorded in `window`, which buttonSymbol also uses.
            ax.setAttributeValue(element.element(), platform::AXAttribute::minimized,
                                 platform::Value(!window.isMinimized));
        }
    }
    if (done) done();
}

} // namespace pierwick::WindowTileActions
