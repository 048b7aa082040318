#pragma once
// A window tile's small round button: a 16-point circle in its colour with a thin dark rim, a
// soft shadow and a bold symbol in the middle, drawn whole at the button's opacity.

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace pierwick {

class TileButton : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr int kDiameter = 16;
    static constexpr int kSymbolSize = 8;
    // Room on every side of the circle for its shadow, which is drawn whole.
    static constexpr int kShadowMargin = 3;
    // The whole widget: the circle and its shadow's room.
    static constexpr int kExtent = kDiameter + 2 * kShadowMargin;

    static const QColor& closeColor();
    static const QColor& minimizeColor();

    TileButton(const QString& symbol, const QColor& color, QWidget* parent);
    const QString& symbol() const { return symbol_; }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    QSize sizeHint() const override { return {kExtent, kExtent}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
    QColor color_;
    double opacity_ = 1;
};

} // namespace pierwick
