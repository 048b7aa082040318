#pragma once
// Moves another application's window to a frame in an eased animation: the clock and bookkeeping
// on the main loop, one frame per display refresh, the Accessibility writes on one serial queue
// (a frame is dropped, not queued, while the previous write is still under way). One animation per
// window: a newer request for the same window cancels the running one. An application's enhanced
// user interface is switched off for the animation and on again afterwards. Each animation's start,
// cancellation and final frame are traced under the category "animator"; nothing per step.

#include "Platform/Accessibility.h"
#include "Platform/Log.h"
#include "Platform/MainLoop.h"
#include "Platform/Screens.h"
#include "Platform/SerialQueue.h"
#include "Platform/Trace.h"

#include <cstdint>
#include <map>
#include <memory>

namespace pierwick {

class WindowAnimator {
  public:
    static constexpr const char* kQueueLabel = "com.quillmoor.pierwick.window-animation";
    // How long a snap moves the window.
    static constexpr double kSnapDuration = 0.22;
    static constexpr float kAppMessagingTimeout = 0.5f;
    static constexpr const char* kTraceCategory = "animator";

    struct Context {
        platform::Accessibility& accessibility;
        platform::Screens& screens;
        platform::MainLoop& loop;
        platform::SerialQueue& queue; // the write queue
        platform::Log& log;
    };

    explicit WindowAnimator(Context context);
    ~WindowAnimator();
    WindowAnimator(const WindowAnimator&) = delete;
    WindowAnimator& operator=(const WindowAnimator&) = delete;

    // Animates the window from `from` to `to` (top-left global coordinates) over `duration` seconds.
    void animate(const platform::Element& window, const platform::TopLeftRect& from,
                 const platform::TopLeftRect& to, double duration);

    // Cubic ease-out of t in [0, 1].
    static double eased(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

    // Animations running now, by window number (0 when the number cannot be read).
    std::size_t running() const { return registry_.size(); }
    bool isAnimating(std::uint32_t windowNumber) const { return registry_.count(windowNumber) > 0; }

  private:
    class Animation;
    Context c_;
    platform::Trace trace_;
    std::map<std::uint32_t, std::shared_ptr<Animation>> registry_;
};

} // namespace pierwick
