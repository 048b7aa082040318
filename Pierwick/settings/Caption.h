#pragma once
// A line of small explanatory text under a settings row, in the colour the page gives
// (secondary for explanations, orange for a missing permission).

#include <QColor>
#include <QLabel>

namespace pierwick {

class Caption : public QLabel {
    Q_OBJECT

public:
    Caption(const QString& text, const QColor& color, QWidget* parent = nullptr);
    // The secondary text colour of `palette`, for explanations.
    static QColor secondary(const QPalette& palette);
};

} // namespace pierwick
