/*
 * Runs window animations that are owned by a registry keyed by window number. animate cancels the
 * running entry for that number, stores a new Animation and starts it; display link ticks then
 * call advance until the time is up, and finish queues the last write and removes the entry
 * through a callback. State such as inFlight_ and the registry belongs to the main loop, while the
 * queued blocks carry their own copies of the elements and frames.
 */
#include "WindowAnimator.h"

#include "WindowTraceText.h"

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/access/Coordinates.h"
#include "Pierwick/core/Logger.h"

#include <functional>
#include <utility>

namespace pierwick {

using platform::Element;
using platform::TopLeftRect;

namespace {
constexpr platform::AXAttribute kEnhancedUI = platform::AXAttribute::enhancedUserInterface;
} // namespace

// One run of one window. The display link and the posted replies hold it weakly, so it can go away
// as soon as the registry drops it; whoever calls finish must hold a strong reference, since the
// callback may release the registry's.
class WindowAnimator::Animation : public std::enable_shared_from_this<Animation> {
  public:
    Animation(Context& c, const platform::Trace& trace, std::uint32_t number, Element window, Element app,
              TopLeftRect start, TopLeftRect end, double duration, std::function<void(Animation*)> onFinish)
        : c_(c), trace_(trace), number_(number), window_(std::move(window)), app_(std::move(app)),
          start_(start), end_(end), duration_(duration), onFinish_(std::move(onFinish)),
          began_(c.loop.nowMonotonic()) {}

    void start() {
        // Only a value that reads as true is switched off and remembered, so finish never turns
        // the setting on for an application that had it off.
        if (app_ && AXUIElement(c_.accessibility, app_).boolean(kEnhancedUI) == true) {
            c_.accessibility.setAttributeValue(app_, kEnhancedUI, platform::Value(false));
            restoreEnhancedUI_ = true;
        }
        // Restarts the clock after the accessibility calls above, so the time they took is not cut
        // from the animation.
        began_ = c_.loop.nowMonotonic();
        auto screen = screenOfEnd();
        // Without a screen or a display link there would be no ticks, so the window goes straight
        // to its end frame.
        if (!screen) return finish(true);
        std::weak_ptr<Animation> weak = weak_from_this();
        displayLink_ = c_.screens.createDisplayLink(screen->displayID, [weak] {
            if (auto self = weak.lock()) self->advance();
        });
        if (!displayLink_) finish(true);
    }

    void advance() {
        if (finished_) return;
        const double t = (c_.loop.nowMonotonic() - began_) / duration_;
        // Written as a negation so that a zero duration ends here too, even when 0 / 0 gives NaN.
        if (!(t < 1)) return finish(true);
        // Checked after the time test, so a slow write can drop steps but cannot delay the end.
        if (inFlight_) return;
        // Easing covers most of the way early: at t = 0.5, e is 0.875, so a move of x from 100 to
        // 500 is already at 450.
        const double e = eased(t);
        const TopLeftRect f{start_.x + (end_.x - start_.x) * e, start_.y + (end_.y - start_.y) * e,
                            start_.width + (end_.width - start_.width) * e,
                            start_.height + (end_.height - start_.height) * e};
        inFlight_ = true;
        std::weak_ptr<Animation> weak = weak_from_this();
        auto& ax = c_.accessibility;
        c_.queue.async([&ax, poster = c_.loop.poster(), window = window_, f, weak] {
            ax.setFrame(window, f); // one request per frame where the system takes both at once
            // The flag is cleared back on the main loop, not on the queue, so it needs no lock.
            poster.post([weak] {
                if (auto self = weak.lock()) self->inFlight_ = false;
            });
        });
    }

    void finish(bool applyFinal) {
        if (finished_) return;
        finished_ = true;
        trace_([&] {
            return WindowTraceText::window(number_) + (applyFinal ? " ends at " + platform::text(end_)
                                                                  : std::string(" cancelled before its end"));
        });
        // Stops the ticks before the closing write is queued. The queue is serial, so that write
        // lands after a step still under way and the end frame is not overwritten.
        if (displayLink_) c_.screens.invalidateDisplayLink(*std::exchange(displayLink_, std::nullopt));
        auto& ax = c_.accessibility;
        c_.queue.async(
            [&ax, window = window_, app = app_, end = end_, applyFinal, restore = restoreEnhancedUI_] {
                if (applyFinal) AXUIElement(ax, window).setFrame(end);
                if (app && restore) ax.setAttributeValue(app, kEnhancedUI, platform::Value(true));
            });
        // Moved out first, so the callback runs once and stays alive while it erases the registry
        // entry.
        if (auto done = std::move(onFinish_)) done(this);
    }

  private:
    // The first screen that the end frame touches, else the main screen.
    std::optional<platform::Screen> screenOfEnd() {
        const auto end = Coordinates::flipped(end_, c_.screens);
        for (const auto& s : c_.screens.screens())
            if (s.frame.intersects(end)) return s;
        return c_.screens.mainScreen();
    }

    Context& c_;
    const platform::Trace& trace_;
    std::uint32_t number_;
    Element window_;
    Element app_;
    TopLeftRect start_, end_;
    double duration_;
    std::function<void(Animation*)> onFinish_;
    double began_;
    std::optional<platform::Screens::DisplayLinkId> displayLink_;
    bool inFlight_ = false;
    bool restoreEnhancedUI_ = false;
    bool finished_ = false;
};

WindowAnimator::WindowAnimator(Context context)
    : c_(context), trace_(c_.log, Logger::kSubsystem, kTraceCategory) {}

WindowAnimator::~WindowAnimator() {
    // Each finish calls back into registry_, so the loop runs over a moved-out map that those
    // callbacks cannot erase from.
    auto registry = std::move(registry_);
    for (auto& [number, animation] : registry)
        animation->finish(false);
}

void WindowAnimator::animate(const Element& window, const TopLeftRect& from, const TopLeftRect& to,
                             double duration) {
    std::uint32_t number = 0;
    if (c_.accessibility.windowNumber(window, number) != platform::AXError::success) number = 0;
    if (auto running = registry_.find(number); running != registry_.end()) {
        auto previous = running->second; // kept alive while it leaves the registry
        previous->finish(false);
    }

    // Stays empty when the process id cannot be read; the animation then runs without touching the
    // enhanced user interface.
    Element app;
    int pid = 0;
    if (c_.accessibility.pid(window, pid) == platform::AXError::success) {
        app = c_.accessibility.createApplication(pid);
        c_.accessibility.setMessagingTimeout(app, kAppMessagingTimeout);
    }
    trace_([&] {
        return WindowTraceText::window(number) + " from " + platform::text(from) + " to " +
               platform::text(to) + " over " + platform::numberText(duration) + " s";
    });
    auto animation = std::make_shared<Animation>(c_, trace_, number, window, app, from, to, duration,
                                                 [this, number](Animation* done) {
                                                     // Only this animation's own entry: a newer one may
                                                     // already hold the number.
                                                     auto it = registry_.find(number);
                                                     if (it != registry_.end() && it->second.get() == done)
                                                         registry_.erase(it);
                                                 });
    // Stored before the start because start may finish at once; in the other order the callback
    // would find nothing to erase and a finished animation would stay registered.
    registry_[number] = animation;
    animation->start();
}

} // namespace pierwick
