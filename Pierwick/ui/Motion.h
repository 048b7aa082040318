#pragma once
// A view's move from one state to another: progress from 0 to 1 along a timing curve, stepped once a
// frame by the main loop, so tests drive it on virtual time. The frame timer runs only while a
// motion is under way. The owner turns progress into its own values (mix(from, to, progress)).

#include "Platform/MainLoop.h"

#include <functional>

namespace pierwick {

class Motion {
  public:
    static constexpr double kFrameInterval = 1.0 / 60;

    // How a motion runs: how long it lasts and how far it has come at a moment of it.
    class Timing {
      public:
        // Fast at first, slowing to a stop: the cubic Bézier (0, 0) (0.58, 1).
        static Timing easeOut(double seconds);
        // A damped spring that settles from 0 on 1: `response` is the undamped period in seconds,
        // `dampingFraction` below 1 lets it overshoot a little. It lasts until it is within 0.1% of 1.
        static Timing spring(double response, double dampingFraction);

        double duration() const { return duration_; }
        // Progress at `seconds` into the motion; exactly 1 from the end on.
        double at(double seconds) const;

      private:
        enum class Kind { easeOut, spring };
        Kind kind_ = Kind::easeOut;
        double duration_ = 0;
        double omega_ = 0; // the spring's undamped angular frequency
        double zeta_ = 0;  // its damping fraction
    };

    // `step` gets each frame's progress: 0 at the start, exactly 1 at the end.
    Motion(platform::MainLoop& loop, std::function<void(double progress)> step);
    ~Motion();
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    // Starts over from 0 (a motion under way is dropped where it stands).
    void start(const Timing& timing);
    // Ends at once in the end state.
    void finish();
    bool isRunning() const { return timer_ != 0; }

    static double mix(double from, double to, double progress) { return from + (to - from) * progress; }

  private:
    void tick();
    void stopTimer();

    platform::MainLoop& loop_;
    std::function<void(double)> step_;
    Timing timing_;
    double startedAt_ = 0;
    platform::TimerId timer_ = 0;
};

} // namespace pierwick
