#pragma once
// The Accessibility vocabulary this system speaks: attributes, roles, subroles, actions and
// notifications, each its own enumeration. Ports take and return these, never text, so a name the
// vocabulary lacks does not compile. `axName` gives the system's name of each (for journals and
// traces); nothing turns text back into them.

#include <string_view>

namespace pierwick::platform {

enum class AXAttribute {
    children,
    closeButton,
    enhancedUserInterface,
    extrasMenuBar,
    focused,
    focusedApplication,
    focusedWindow,
    frame,
    frontmost,
    fullScreen,
    hidden,
    main,
    mainWindow,
    minimizeButton,
    minimized,
    parent,
    position,
    role,
    selectedChildren,
    size,
    subrole,
    title,
    url,
    window,
    windows,
    zoomed,
};

// The value of AXAttribute::role.
enum class AXRole {
    application,
    button,
    dockItem,
    list,
    menuBar,
    menuBarItem,
    scrollArea,
    window,
};

// The value of AXAttribute::subrole.
enum class AXSubrole {
    applicationDockItem,
    closeButton,
    dialog,
    floatingWindow,
    folderDockItem,
    minimizeButton,
    standardWindow,
    trashDockItem,
    unknown,
    urlDockItem,
};

enum class AXAction {
    press,
    raise,
};

enum class AXNotification {
    focusedWindowChanged,
    mainWindowChanged,
    menuOpened,
    moved,
    resized,
    selectedChildrenChanged,
    titleChanged,
    uiElementDestroyed,
    windowCreated,
    windowDeminiaturized,
    windowMiniaturized,
};

// The system's names ("AXPosition", "AXWindow", "AXStandardWindow", "AXRaise", "AXMoved", …).
std::string_view axName(AXAttribute attribute);
std::string_view axName(AXRole role);
std::string_view axName(AXSubrole subrole);
std::string_view axName(AXAction action);
std::string_view axName(AXNotification notification);

} // namespace pierwick::platform
