/*
 * Turns show and hide calls into one observable state, choosing between fade and glide by whether
 * the panel was visible before the call.
 */
#include "SnapOverlay.h"

namespace pierwick {

void SnapOverlay::show(const platform::BottomLeftRect& zone) {
    const platform::BottomLeftRect inset{zone.x + kInset, zone.y + kInset, zone.width - 2 * kInset,
                                         zone.height - 2 * kInset};
    state.assignNotifying({true, inset, isVisible() ? Transition::glide : Transition::fadeIn});
}

void SnapOverlay::hide() {
    if (!isVisible()) return;
    state.assignNotifying({false, state.get().frame, Transition::hide});
}

} // namespace pierwick
