#pragma once
// The floating window that shows the preview view beside a Dock icon: frameless, above ordinary
// windows, never taking focus, sized to its content, placed on the side of the icon that faces into
// the screen and kept on the screen. It slides and fades in, glides from icon to icon (its place and
// its size, the content following the frame), and fades out. A generation counter keeps a late
// fade-out from hiding a panel shown again meanwhile. The fades and glides are Qt's animations; when
// the panel leaves the screen is decided on the main loop.

#include "PreviewCoordinator.h"
#include "PreviewView.h"

#include "Pierwick/ui/AppAccentTint.h"

#include <QWidget>

#include <memory>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QParallelAnimationGroup;

namespace pierwick {

class PreviewPanel final : public QWidget, public PreviewCoordinator::Panel {
    Q_OBJECT

  public:
    static constexpr double kAppearSeconds = 0.18;
    static constexpr double kMoveSeconds = 0.22;
    static constexpr double kHideSeconds = 0.16;
    static constexpr double kMovingContentOpacity = 0.35;

    PreviewPanel(PreviewModel& model, PreviewView::Context context);
    ~PreviewPanel() override;

    void show(const DockItem& item, DockObserver::Orientation orientation) override;
    void hide() override;
    bool isShowing() const override { return isShowing_; }
    // Where the panel stands, or is on its way to (bottom-left coordinates).
    platform::BottomLeftRect frame() const override { return frame_; }

    int generation() const { return generation_; }
    PreviewView& view() { return *view_; }

  protected:
    // The content, and the shape where there is no compositor, follow the frame as it glides.
    void resizeEvent(QResizeEvent* event) override;

  private:
    void animate(const platform::BottomLeftRect& from, double seconds, QEasingCurve curve, bool dimContent);
    QRect qtGeometry(const platform::BottomLeftRect& frame) const;
    // The content fills the frame; an opaque card has the panel shaped to it.
    void followFrame();

    PreviewView::Context c_;
    PreviewView* view_;
    std::unique_ptr<AppAccentTint> tint_;
    QGraphicsOpacityEffect* contentOpacity_;
    QParallelAnimationGroup* animation_;
    platform::BottomLeftRect frame_;
    int generation_ = 0;
    bool isShowing_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
