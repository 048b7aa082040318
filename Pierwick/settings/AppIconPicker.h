#pragma once
// The application-icon grid: one tile per option with its regular picture for the window's light
// or dark look, the chosen one ringed in the accent colour. A click stores the option under
// "appIcon" and applies it (also when it is already chosen).

#include "AppIcon.h"
#include "Pierwick/ui/SettingsForm.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <vector>

namespace pierwick {

class AppIconTile : public ChoiceButton {
    Q_OBJECT

  public:
    AppIconTile(AppIconOption option, QWidget* parent = nullptr);
    AppIconOption option() const { return option_; }
    static constexpr int kPictureSide = 64;
    // The picture file to show (none: a grey placeholder).
    void setPicture(const std::optional<std::string>& file);
    const QPixmap& picture() const { return picture_; }
    QSize sizeHint() const override { return {84, 94}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppIconOption option_;
    QPixmap picture_;
};

class AppIconPicker : public QWidget {
    Q_OBJECT

  public:
    AppIconPicker(UserDefaults& defaults, AppIcon& icons, QWidget* parent = nullptr);
    const std::vector<AppIconTile*>& tiles() const { return tiles_; }
    // Re-reads the stored choice, and the pictures when the window's look changed.
    void reload();

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    UserDefaults& defaults_;
    AppIcon& icons_;
    std::vector<AppIconTile*> tiles_;
    // What the pictures were read for: the window's darkness and the screen's pixel ratio.
    struct Look {
        bool dark;
        qreal pixelRatio;
        bool operator==(const Look&) const = default;
    };
    std::optional<Look> look_;
    Subscription applications_;
};

} // namespace pierwick
