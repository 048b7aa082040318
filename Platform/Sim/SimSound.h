#pragma once
// The simulated system sounds: counts the alert beeps.

#include "Platform/Sound.h"

namespace pierwick::sim {

class SimSound final : public platform::Sound {
  public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

} // namespace pierwick::sim
