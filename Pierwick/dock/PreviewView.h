#pragma once
// The content of the Dock preview panel, drawn from the preview model: a rounded card (translucent
// where a compositor blends it with what lies behind, else opaque in the theme's colours) with the
// application's icon and name, the now-playing or calendar widget, and a grid of window tiles. It follows the
// model: a change of what it shows marks it stale and it is rebuilt on the main loop, or at once by sync()
// (the panel syncs before it measures). Tiles are kept by window number across rebuilds.

#include "PreviewModel.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/ui/Accent.h"
#include "Platform/Lifetime.h"

#include "Platform/Ports.h"

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace pierwick {

class NowPlayingWidget;
class WindowTile;

class PreviewView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kMargin = 16;      // transparent, around the card
    static constexpr int kPadding = 12;     // inside the card
    static constexpr int kSpacing = 10;     // between header, widget and grid
    static constexpr int kGridSpacing = 10; // between tiles, both ways
    static constexpr int kCornerRadius = 22;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kIconSize = 20;
    static constexpr int kHeaderSpacing = 8;
    static constexpr int kHeaderPadding = 4;
    static constexpr int kWidgetPadding = 8;
    static constexpr int kWidgetRadius = 12;
    // The card's fill over what lies behind it, where that shows through.
    static constexpr double kTranslucentOpacity = 0.82;

    struct Context {
        // Reaches the windows the tiles act on.
        platform::Ports<platform::MainLoop, platform::Screens, platform::Accessibility, platform::Workspace,
                        platform::WindowServer>
            platform;
        Preferences& preferences; // the tile width
        Accent& accent;           // the hover border
    };

    PreviewView(PreviewModel& model, Context context, QWidget* parent = nullptr);

    // Rebuilds now when the model changed since the last build.
    void sync();

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

    // What is shown, for the panel's owner and tests.
    const std::vector<WindowTile*>& tiles() const { return order_; }
    // The now-playing or calendar widget, when one shows.
    QWidget* widget() const { return widget_; }
    QRect cardRect() const;
    // The card's shape, in the view's coordinates.
    QPainterPath cardShape() const;
    // Translucent where a compositor blends the panel with what lies behind it; opaque otherwise.
    void setTranslucent(bool translucent);
    bool isTranslucent() const { return translucent_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void markStale();
    void rebuild();
    // Makes, keeps or drops the widget for the model's widget kind.
    void rebuildWidget();

    PreviewModel& model_;
    Context c_;
    QSize size_;
    QImage icon_;
    PreviewModel::PictureRef iconPicture_;
    QString name_;
    std::map<std::uint32_t, WindowTile*> tiles_;
    std::vector<WindowTile*> order_;
    QWidget* widget_ = nullptr;
    NowPlayingWidget* nowPlaying_ = nullptr; // the widget, while it is the now-playing one
    std::optional<PreviewModel::Widget> widgetKind_;
    std::vector<Subscription> subscriptions_;
    bool stale_ = true;
    bool translucent_ = true;
    platform::Lifetime life_;
};

} // namespace pierwick
