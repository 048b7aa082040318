#pragma once
// The now-playing widget of the Dock preview: cover, title, artist, volume slider and the three
// transport buttons, whose symbols change with a replace transition on the main loop. It keeps no
// data beyond the slider's drag state; actions go out through the two callbacks.

#include "NowPlayingInfo.h"
#include "NowPlayingService.h"
#include "VolumeSlider.h"

#include "Platform/MainLoop.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace pierwick {
class ElidedLabel;
}
class QSlider;

namespace pierwick {

class SymbolButton;

class NowPlayingWidget : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kArtworkSide = 56;

    NowPlayingWidget(const NowPlayingInfo& info, std::function<void(NowPlayingService::Command)> onCommand,
                     std::function<void(int)> onVolume, platform::MainLoop& loop, QWidget* parent = nullptr);

    // A new state from the player (the slider follows its volume unless the user drags it).
    void setInfo(const NowPlayingInfo& info);

    const VolumeSlider& slider() const { return slider_; }
    QSlider* volumeSlider() const { return sliderControl_; }
    SymbolButton* playPauseButton() const { return playPause_; }
    QString playPauseSymbol() const;
    QString speakerSymbol() const { return slider_.speakerSymbol(); }

  private:
    void showTexts();
    void showArtwork();
    void showSpeaker();
    SymbolButton* transportButton(const QString& symbol, int size, NowPlayingService::Command command,
                                  platform::MainLoop& loop);

    NowPlayingInfo info_;
    std::function<void(NowPlayingService::Command)> onCommand_;
    VolumeSlider slider_;
    QLabel* artwork_;
    ElidedLabel* title_;
    ElidedLabel* artist_;
    QLabel* speaker_;
    QSlider* sliderControl_;
    SymbolButton* playPause_;
};

} // namespace pierwick
