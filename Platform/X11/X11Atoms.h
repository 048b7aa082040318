#pragma once
// The X11 atoms this code base uses: a fixed, named set that X11Connection (and the tests' own
// connection) interns once, in one batch, when it connects (X11AtomTable). Code asks for an atom by
// its enumerator, so no name is looked up at run time and a misspelt atom does not compile. The
// last two only the tests' own clients use: the compositing manager's selection of screen 0, and
// the Motif hints a client sets to go without decorations.

#include <array>
#include <cstddef>
#include <utility>

namespace pierwick::x11 {

enum class Atom {
    NetActiveWindow,
    NetClientList,
    NetClientListStacking,
    NetCloseWindow,
    NetCurrentDesktop,
    NetFrameExtents,
    NetMoveResizeWindow,
    NetNumberOfDesktops,
    NetSupportingWmCheck,
    NetWorkArea,
    NetWmDesktop,
    NetWmIcon,
    NetWmName,
    NetWmPid,
    NetWmState,
    NetWmStateFullscreen,
    NetWmStateHidden,
    NetWmStateMaximizedHorz,
    NetWmStateMaximizedVert,
    NetWmStateShaded,
    NetWmStrut,
    NetWmStrutPartial,
    NetWmWindowType,
    NetWmWindowTypeDialog,
    NetWmWindowTypeNormal,
    NetWmWindowTypeToolbar,
    NetWmWindowTypeUtility,
    GtkFrameExtents,
    WmChangeState,
    NetWmCmS0,
    MotifWmHints,
};

// Each atom's name, in the enumeration's order.
inline constexpr std::array<std::pair<Atom, const char*>, 31> kAtomNames{{
    {Atom::NetActiveWindow, "_NET_ACTIVE_WINDOW"},
    {Atom::NetClientList, "_NET_CLIENT_LIST"},
    {Atom::NetClientListStacking, "_NET_CLIENT_LIST_STACKING"},
    {Atom::NetCloseWindow, "_NET_CLOSE_WINDOW"},
    {Atom::NetCurrentDesktop, "_NET_CURRENT_DESKTOP"},
    {Atom::NetFrameExtents, "_NET_FRAME_EXTENTS"},
    {Atom::NetMoveResizeWindow, "_NET_MOVERESIZE_WINDOW"},
    {Atom::NetNumberOfDesktops, "_NET_NUMBER_OF_DESKTOPS"},
    {Atom::NetSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
    {Atom::NetWorkArea, "_NET_WORKAREA"},
    {Atom::NetWmDesktop, "_NET_WM_DESKTOP"},
    {Atom::NetWmIcon, "_NET_WM_ICON"},
    {Atom::NetWmName, "_NET_WM_NAME"},
    {Atom::NetWmPid, "_NET_WM_PID"},
    {Atom::NetWmState, "_NET_WM_STATE"},
    {Atom::NetWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
    {Atom::NetWmStateHidden, "_NET_WM_STATE_HIDDEN"},
    {Atom::NetWmStateMaximizedHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
    {Atom::NetWmStateMaximizedVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
    {Atom::NetWmStateShaded, "_NET_WM_STATE_SHADED"},
    {Atom::NetWmStrut, "_NET_WM_STRUT"},
    {Atom::NetWmStrutPartial, "_NET_WM_STRUT_PARTIAL"},
    {Atom::NetWmWindowType, "_NET_WM_WINDOW_TYPE"},
    {Atom::NetWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
    {Atom::NetWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
    {Atom::NetWmWindowTypeToolbar, "_NET_WM_WINDOW_TYPE_TOOLBAR"},
    {Atom::NetWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
    {Atom::GtkFrameExtents, "_GTK_FRAME_EXTENTS"},
    {Atom::WmChangeState, "WM_CHANGE_STATE"},
    {Atom::NetWmCmS0, "_NET_WM_CM_S0"},
    {Atom::MotifWmHints, "_MOTIF_WM_HINTS"},
}};

inline constexpr std::size_t kAtomCount = kAtomNames.size();

namespace detail {
constexpr bool atomNamesInOrder() {
    for (std::size_t i = 0; i < kAtomCount; ++i)
        if (static_cast<std::size_t>(kAtomNames[i].first) != i) return false;
    return static_cast<std::size_t>(Atom::MotifWmHints) + 1 == kAtomCount;
}
} // namespace detail
static_assert(detail::atomNamesInOrder(), "kAtomNames lists every Atom once, in the enumeration's order");

} // namespace pierwick::x11
