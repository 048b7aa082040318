#pragma once
// An icon of one system symbol, drawn when it is first shown, at the size and for the mode and state it
// is shown in: a window shows one size of each and often one state, so the others are never drawn.
// Each colour is given for a mode and a state; one not given is found as Qt finds a missing picture
// (the same mode in the other state, then Normal), and a mode other than Normal without its own
// colour is the style's picture for that mode made from Normal's.

#include <QColor>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <map>
#include <tuple>
#include <vector>

namespace pierwick {

class SymbolIconEngine : public QIconEngine {
  public:
    struct Color {
        QIcon::Mode mode;
        QColor color;
        QIcon::State state = QIcon::Off;
    };
    using Colors = std::vector<Color>;

    SymbolIconEngine(QString name, Colors colors);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    QString iconName() override;

  private:
    const Color* colorFor(QIcon::Mode mode, QIcon::State state) const;

    QString name_;
    Colors colors_;
    // The drawing at each size asked for, and each picture made from it.
    std::map<int, QImage> shapes_;
    std::map<std::tuple<int, int, int>, QPixmap> pictures_;
};

} // namespace pierwick
