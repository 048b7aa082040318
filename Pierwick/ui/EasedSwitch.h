#pragma once
// A look that comes in and goes out: an amount from 0 (off) to 1 (on) that moves along a timing on
// the main loop whenever it is switched, from wherever it stands then, so a quick switch back turns
// around smoothly. `changed` runs at each step.

#include "Motion.h"

namespace pierwick {

class EasedSwitch {
  public:
    EasedSwitch(platform::MainLoop& loop, Motion::Timing timing, std::function<void()> changed,
                bool on = false);

    bool isOn() const { return on_; }
    void set(bool on);
    double amount() const { return amount_; }

  private:
    Motion::Timing timing_;
    std::function<void()> changed_;
    bool on_;
    double amount_;
    double from_ = 0;
    Motion motion_;
};

} // namespace pierwick
