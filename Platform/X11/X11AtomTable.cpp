/*
 * Asks for every name first and collects the answers in a second pass by index, so an entry
 * without a reply keeps its initial zero, XCB_ATOM_NONE.
 */
#include "X11AtomTable.h"

#include <cstdlib>
#include <string_view>

namespace pierwick::x11 {

X11AtomTable::X11AtomTable(xcb_connection_t* c) {
    std::array<xcb_intern_atom_cookie_t, kAtomCount> asked;
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        const std::string_view name = kAtomNames[i].second;
        // The 0 makes the server create a name it does not know yet.
        asked[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    }
    for (std::size_t i = 0; i < kAtomCount; ++i)
        if (auto* r = xcb_intern_atom_reply(c, asked[i], nullptr)) {
            atoms_[i] = r->atom;
            std::free(r);
        }
}

} // namespace pierwick::x11
