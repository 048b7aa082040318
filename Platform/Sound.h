#pragma once
// The system's sounds: the alert beep.

namespace pierwick::platform {

class Sound {
  public:
    virtual ~Sound() = default;
    virtual void beep() = 0;
};

} // namespace pierwick::platform
