#pragma once
// A line of small explanatory text under a settings row, in the colour the page gives
// (secondary for explanations, orange for a missing permission): a step smaller than the body font,
// and dimmed while its row is disabled.

#include "WrappingLabel.h"

#include <QColor>

namespace pierwick {

class Caption : public WrappingLabel {
    Q_OBJECT

public:
    static constexpr qreal kScale = 0.85;

    Caption(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    // A step smaller than the body font; also for small controls that sit among captions.
    static QFont captionFont();
    // The secondary text colour of `palette`, for explanations.
    static QColor secondary(const QPalette& palette);
};

} // namespace pierwick
