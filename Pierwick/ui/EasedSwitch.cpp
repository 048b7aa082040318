#include "EasedSwitch.h"

namespace pierwick {

EasedSwitch::EasedSwitch(platform::MainLoop& loop, Motion::Timing timing, std::function<void()> changed,
                         bool on)
    : timing_(timing), changed_(std::move(changed)), on_(on), amount_(on ? 1 : 0),
      motion_(loop, [this](double progress) {
          amount_ = Motion::mix(from_, on_ ? 1.0 : 0.0, progress);
          if (changed_) changed_();
      }) {}

void EasedSwitch::set(bool on) {
    if (on == on_) return;
    on_ = on;
    from_ = amount_;
    motion_.start(timing_);
}

} // namespace pierwick
