/*
 * Keeps one raw event selection on the root window as the union of what each user wants. select()
 * stores a user's mask and calls apply() only when the union changes, since a new selection
 * replaces the old one.
 */
#include "X11RawInput.h"

#include <xcb/xinput.h>

namespace pierwick::x11 {

X11RawInput::X11RawInput(X11Connection& x) : x_(x) {
    auto* c = x_.c();
    if (const auto* data = xcb_get_extension_data(c, &xcb_input_id); data && data->present) {
        auto version =
            x_.reply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (version && version->major_version >= 2) opcode_ = data->major_opcode;
    }
    x_.replied();
}

X11RawInput::~X11RawInput() {
    if (selected_ != 0) apply(0);
}

void X11RawInput::select(User user, std::uint32_t mask) {
    wanted_[user] = mask;
    std::uint32_t all = 0;
    for (auto& [u, m] : wanted_)
        all |= m;
    if (all != selected_) apply(all);
}

void X11RawInput::apply(std::uint32_t mask) {
    if (!opcode_ || x_.isLost()) return;
    selected_ = mask;
    // The request reads the mask words directly after the header, so both sit in one struct; the 1
    // counts those 32-bit words.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(x_.c(), x_.root(), 1, &selection.head);
    x_.flush();
}

} // namespace pierwick::x11
