// The one table of the Accessibility vocabulary's names. Each switch lists every enumerator (the
// compiler warns of one left out).

#include "AXVocabulary.h"

namespace pierwick::platform {

// The enumeration's type picks the overload, so a caller passes just the enumerator. The result
// views a string literal: it needs no allocation and stays valid for the whole run.
std::string_view axName(AXAttribute attribute) {
    switch (attribute) {
    case AXAttribute::children:
        return "AXChildren";
    case AXAttribute::closeButton:
        return "AXCloseButton";
    case AXAttribute::enhancedUserInterface:
        return "AXEnhancedUserInterface";
    case AXAttribute::extrasMenuBar:
        return "AXExtrasMenuBar";
    case AXAttribute::focused:
        return "AXFocused";
    case AXAttribute::focusedApplication:
        return "AXFocusedApplication";
    case AXAttribute::focusedWindow:
        return "AXFocusedWindow";
    case AXAttribute::frame:
        return "AXFrame";
    case AXAttribute::frontmost:
        return "AXFrontmost";
    case AXAttribute::fullScreen:
        return "AXFullScreen";
    case AXAttribute::hidden:
        return "AXHidden";
    case AXAttribute::main:
        return "AXMain";
    case AXAttribute::mainWindow:
        return "AXMainWindow";
    case AXAttribute::minimizeButton:
        return "AXMinimizeButton";
    case AXAttribute::minimized:
        return "AXMinimized";
    case AXAttribute::parent:
        return "AXParent";
    case AXAttribute::position:
        return "AXPosition";
    case AXAttribute::role:
        return "AXRole";
    case AXAttribute::selectedChildren:
        return "AXSelectedChildren";
    case AXAttribute::size:
        return "AXSize";
    case AXAttribute::subrole:
        return "AXSubrole";
    case AXAttribute::title:
        return "AXTitle";
    // Capitalising the enumerator would give "AXUrl", so the names can't be generated from the
    // identifiers.
    case AXAttribute::url:
        return "AXURL";
    case AXAttribute::window:
        return "AXWindow";
    case AXAttribute::windows:
        return "AXWindows";
    case AXAttribute::zoomed:
        return "AXZoomed";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer. The empty
    // view has a null data pointer, so use it with its size, not as a C string.
    return {};
}

// Names are unique within one enumeration, not across them: the role and the attribute called
// window both give "AXWindow". A trace that needs the kind must print it separately.
std::string_view axName(AXRole role) {
    switch (role) {
    case AXRole::application:
        return "AXApplication";
    case AXRole::button:
        return "AXButton";
    case AXRole::dockItem:
        return "AXDockItem";
    case AXRole::list:
        return "AXList";
    case AXRole::menuBar:
        return "AXMenuBar";
    case AXRole::menuBarItem:
        return "AXMenuBarItem";
    case AXRole::scrollArea:
        return "AXScrollArea";
    case AXRole::window:
        return "AXWindow";
    }
    return {};
}

// The close and minimize buttons share their text with attributes. The attribute leads from a
// window to its button; the subrole says which kind of button an element is.
std::string_view axName(AXSubrole subrole) {
    switch (subrole) {
    case AXSubrole::applicationDockItem:
        return "AXApplicationDockItem";
    case AXSubrole::closeButton:
        return "AXCloseButton";
    case AXSubrole::dialog:
        return "AXDialog";
    case AXSubrole::floatingWindow:
        return "AXFloatingWindow";
    case AXSubrole::folderDockItem:
        return "AXFolderDockItem";
    case AXSubrole::minimizeButton:
        return "AXMinimizeButton";
    case AXSubrole::standardWindow:
        return "AXStandardWindow";
    case AXSubrole::trashDockItem:
        return "AXTrashDockItem";
    // A real subrole with a name of its own, distinct from the empty result for a value outside
    // the enumeration.
    case AXSubrole::unknown:
        return "AXUnknown";
    case AXSubrole::urlDockItem:
        return "AXURLDockItem";
    }
    return {};
}

// A new action needs its enumerator in the header and its case here; without the case it yields
// the empty view.
std::string_view axName(AXAction action) {
    switch (action) {
    case AXAction::press:
        return "AXPress";
    case AXAction::raise:
        return "AXRaise";
    }
    return {};
}

// Some names are an attribute's name plus "Changed", as with the title, but that is no rule: a new
// position is reported as "AXMoved" and a new size as "AXResized".
std::string_view axName(AXNotification notification) {
    switch (notification) {
    case AXNotification::focusedWindowChanged:
        return "AXFocusedWindowChanged";
    case AXNotification::mainWindowChanged:
        return "AXMainWindowChanged";
    case AXNotification::menuOpened:
        return "AXMenuOpened";
    case AXNotification::moved:
        return "AXMoved";
    case AXNotification::resized:
        return "AXResized";
    case AXNotification::selectedChildrenChanged:
        return "AXSelectedChildrenChanged";
    case AXNotification::titleChanged:
        return "AXTitleChanged";
    case AXNotification::uiElementDestroyed:
        return "AXUIElementDestroyed";
    case AXNotification::windowCreated:
        return "AXWindowCreated";
    // The notifications say "miniaturized" where the attribute says "minimized", so neither name
    // can be built from the other.
    case AXNotification::windowDeminiaturized:
        return "AXWindowDeminiaturized";
    case AXNotification::windowMiniaturized:
        return "AXWindowMiniaturized";
    }
    return {};
}

} // namespace pierwick::platform
