#pragma once
// The zone preview on screen: a frameless, translucent, click-through window over every other
// window that takes no focus and has no taskbar entry, drawing a rounded rectangle tinted with the accent
// colour. It follows a SnapOverlay: fades in where it appears, glides between zones, and hides at once.

#include "SnapOverlay.h"

#include "Pierwick/ui/Accent.h"

#include "Platform/Screens.h"

#include <QWidget>

class QPropertyAnimation;

namespace pierwick {

class SnapOverlayPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kCornerRadius = 18;
    static constexpr double kBorderWidth = 2;
    static constexpr double kFillOpacity = 0.12;
    static constexpr double kBorderOpacity = 0.6;
    static constexpr int kFadeInMilliseconds = 250;

    SnapOverlayPanel(SnapOverlay& overlay, Accent& accent, platform::Screens& screens);

    // The accent colour the panel draws with.
    QColor accentColor() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void follow();

    SnapOverlay& overlay_;
    Accent& accent_;
    platform::Screens& screens_;
    QPropertyAnimation* fade_;
    QPropertyAnimation* glide_;
    Subscription state_;
    Subscription accentChoice_;
};

} // namespace pierwick
