#pragma once
// The zone preview's model: where the translucent panel stands and how it got there (faded in,
// glided from the previous zone, or hidden at once). The panel on screen follows this state.

#include "Pierwick/core/Observable.h"

#include "Platform/Geometry.h"

namespace pierwick {

class SnapOverlay {
  public:
    // The panel is this much smaller on every side than the zone's frame.
    static constexpr double kInset = 6;
    // How long the panel glides from one zone to the next.
    static constexpr double kGlideDuration = 0.15;

    enum class Transition { none, fadeIn, glide, hide };
    struct State {
        bool visible = false;
        platform::BottomLeftRect frame; // the panel's frame, bottom-left global coordinates
        Transition transition = Transition::none;
        bool operator==(const State&) const = default;
    };

    // Shows the panel over a zone's frame: fades in when hidden, glides when shown.
    void show(const platform::BottomLeftRect& zoneFrame);
    // Hides the panel at once when it is shown.
    void hide();
    bool isVisible() const { return state.get().visible; }

    Observable<State> state;
};

} // namespace pierwick
