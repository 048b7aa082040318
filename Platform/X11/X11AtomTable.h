#pragma once
// The fixed atom set (X11Atoms.h) as one connection's server numbers them, interned in one round
// trip: every request first, then the replies.

#include "X11Atoms.h"

#include <xcb/xcb.h>

#include <array>

namespace pierwick::x11 {

class X11AtomTable {
  public:
    X11AtomTable() = default;
    // Blocks for the replies; an atom the server did not answer is XCB_ATOM_NONE.
    explicit X11AtomTable(xcb_connection_t* c);

    xcb_atom_t operator[](Atom which) const { return atoms_[static_cast<std::size_t>(which)]; }

  private:
    std::array<xcb_atom_t, kAtomCount> atoms_{};
};

} // namespace pierwick::x11
