#pragma once
// The system sounds on this OS: the desktop's bell.

#include "Platform/Sound.h"

namespace pierwick::host {

class QtSound final : public platform::Sound {
  public:
    void beep() override;
};

} // namespace pierwick::host
