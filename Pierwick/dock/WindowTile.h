#pragma once
// One window in the Dock preview: its picture (or a placeholder), title and state; under the
// pointer it takes an accent border and shows close and minimise buttons, both easing in and out
// with the hover on the main loop; a click brings the window forward. The widget reaches kOverhang points
// beyond the picture's top-left corner so the buttons, with their shadows, can stand over it.

#include "PreviewModel.h"
#include "TileButton.h"
#include "WindowTileActions.h"

#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/EasedSwitch.h"

#include "Platform/Ports.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace pierwick {

class WindowTile : public QWidget {
    Q_OBJECT

  public:
    // The buttons stand 5 points beyond the picture's corner; their shadows reach further.
    static constexpr int kButtonOffset = 5;
    static constexpr int kOverhang = kButtonOffset + TileButton::kShadowMargin;
    static constexpr double kHoverSeconds = 0.12;
    static constexpr int kSpacing = 6;
    static constexpr int kTitleHeight = 16;
    static constexpr double kMinimizedOpacity = 0.6;
    static constexpr double kPictureFadeSeconds = 0.2;

    using Ports = platform::Ports<platform::MainLoop, platform::Accessibility, platform::Workspace>;

    WindowTile(Ports platform, Accent& accent, QWidget* parent);

    // What the tile shows; `width` is the picture area's width in points.
    void set(const WindowInfo& window, const PreviewModel::PictureRef& picture, double width);
    // Called after the tile's click or button has done its work.
    std::function<void()> onAction;

    const WindowInfo& window() const { return window_; }
    bool isHovered() const { return hover_.isOn(); }
    void setHovered(bool hovered);
    bool hasPicture() const { return !image_.isNull(); }
    // The picture area, in the tile's coordinates.
    QRect pictureArea() const;
    // The button showing `symbol`, while hovered (not one still fading out).
    TileButton* button(const QString& symbol) const;
    // How far the hover look has come in: 0 to 1 (the buttons' opacity, the border's strength).
    double hoverAmount() const { return hover_.amount(); }
    QString stateSymbol() const;
    // The help text at `point`: the state's ("On another Space") over its symbol, else none.
    QString helpText(const QPoint& point) const;

    // A picture as an image (a copy of its pixels).
    static QImage imageOf(const platform::Picture& picture);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void placeButtons();
    void showHover();
    // Buttons of an ended hover go once they have faded out.
    void dropFadedButtons();
    QColor accentColor() const;
    // Where the state symbol is drawn, in the title row; empty without one.
    QRect stateSymbolRect() const;

    Ports platform_;
    Accent& accent_;
    WindowInfo window_;
    PreviewModel::PictureRef picture_;
    QImage image_;
    int width_ = 0;
    double pictureOpacity_ = 1;
    Motion pictureFade_;
    // The hover look, eased out over kHoverSeconds.
    EasedSwitch hover_;
    std::vector<TileButton*> buttons_;
    std::vector<TileButton*> fading_;
    Subscription accentChoice_;
};

} // namespace pierwick
