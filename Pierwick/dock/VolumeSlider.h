#pragma once
// The now-playing widget's volume slider state: it shows the player's volume until the user
// drags it, then the user's value. Every value the user gives it (dragging, a click on the track,
// the wheel, the arrow keys) goes out rounded to a whole number.

#include <cmath>
#include <functional>
#include <string>

namespace pierwick {

class VolumeSlider {
  public:
    double volume() const { return volume_; }
    bool isDragging() const { return isDragging_; }
    // "speaker.slash.fill" at exactly 0, else "speaker.wave.2.fill".
    const char* speakerSymbol() const { return volume_ == 0 ? "speaker.slash.fill" : "speaker.wave.2.fill"; }

    // The widget comes on screen showing the player's volume.
    void appear(int playerVolume) { volume_ = playerVolume; }
    // The player's volume changed; ignored while the user drags.
    void playerVolumeChanged(int playerVolume) {
        if (!isDragging_) volume_ = playerVolume;
    }
    void beginEditing() { isDragging_ = true; }
    void endEditing() { isDragging_ = false; }
    // The user moved the slider to `value`; `onVolume` hears it rounded (halves away from zero).
    void moved(double value) {
        if (value == volume_) return;
        volume_ = value;
        if (onVolume) onVolume(static_cast<int>(std::round(value)));
    }

    std::function<void(int)> onVolume;

  private:
    double volume_ = 0;
    bool isDragging_ = false;
};

} // namespace pierwick
