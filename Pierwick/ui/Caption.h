#pragma once
// A line of small explanatory text under a settings row, in the secondary colour of its surroundings
// (following the palette as it changes, light to dark and back) or in a fixed one (orange for a
// missing permission): a step smaller than the body font, and dimmed while its row is disabled.

#include "WrappingLabel.h"

#include <QColor>

namespace pierwick {

class SecondaryTextColor;

class Caption : public WrappingLabel {
    Q_OBJECT

  public:
    static constexpr qreal kScale = 0.85;

    // In the secondary colour.
    explicit Caption(const QString& text, QWidget* parent = nullptr);
    Caption(const QString& text, const QColor& color, QWidget* parent = nullptr);
    // A fixed colour from now on.
    void setColor(const QColor& color);
    // The secondary colour again, from now on.
    void setSecondary();
    // A step smaller than the body font; also for small controls that sit among captions.
    static QFont captionFont();
    // The secondary text colour of `palette`, for explanations.
    static QColor secondary(const QPalette& palette);

  private:
    SecondaryTextColor* secondary_ = nullptr; // while in the secondary colour
};

} // namespace pierwick
