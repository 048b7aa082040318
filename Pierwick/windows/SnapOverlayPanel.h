#pragma once
// The zone preview on screen: a frameless, translucent, click-through window over every other
// window that takes no focus and has no taskbar entry, drawing a rounded rectangle tinted with the accent
// colour. It follows a SnapOverlay: fades in where it appears, glides between zones, and hides at once.
// Where no compositor runs, nothing blends the tint with what lies behind, and the window would hide the
// zone under an opaque block: there it is shaped to its rounded border alone (the X Shape extension,
// through the window's mask), which it draws in the accent colour, and the inside of the zone stays open.

#include "SnapOverlay.h"

#include "Pierwick/ui/Accent.h"

#include "Platform/Screens.h"
#include "Platform/WindowServer.h"

#include <QRegion>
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

    SnapOverlayPanel(SnapOverlay& overlay, Accent& accent, platform::Screens& screens,
                     platform::WindowServer& windowServer);

    // The accent colour the panel draws with.
    QColor accentColor() const;
    // Whether the panel is cut to its border (no compositor ran when it last appeared).
    bool isShaped() const { return shaped_; }
    // The rounded border of a panel of `size`: what is left of it when it is shaped.
    static QRegion border(const QSize& size);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void follow();
    void chooseShape();

    SnapOverlay& overlay_;
    Accent& accent_;
    platform::Screens& screens_;
    platform::WindowServer& windowServer_;
    bool shaped_ = false;
    QPropertyAnimation* fade_;
    QPropertyAnimation* glide_;
    Subscription state_;
    Subscription accentChoice_;
};

} // namespace pierwick
