/*
 * Turns a symbol name and a list of colours into icon pictures on demand. paint() scales its
 * rectangle to device pixels and goes through pixmap(), which looks for a finished picture and
 * otherwise has colorFor() pick a colour and tints the shape of that size. Shapes are kept by size
 * alone and pictures by size, mode and state, so a second mode at the same size reuses the
 * drawing.
 */
#include "Pierwick/ui/SymbolIconEngine.h"

#include "Pierwick/ui/SystemSymbol.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace pierwick {

SymbolIconEngine::SymbolIconEngine(QString name, Colors colors)
    : name_(std::move(name)), colors_(std::move(colors)) {}

const SymbolIconEngine::Color* SymbolIconEngine::colorFor(QIcon::Mode mode, QIcon::State state) const {
    auto find = [this](QIcon::Mode m, QIcon::State s) -> const Color* {
        auto it = std::find_if(colors_.begin(), colors_.end(),
                               [&](const Color& c) { return c.mode == m && c.state == s; });
        return it == colors_.end() ? nullptr : &*it;
    };
    const QIcon::State other = state == QIcon::On ? QIcon::Off : QIcon::On;
    // Normal does not borrow from Disabled or Selected: it tries its own other state and then
    // gives up.
    if (mode == QIcon::Normal) {
        if (auto* c = find(QIcon::Normal, state)) return c;
        return find(QIcon::Normal, other);
    }
    // Disabled and Selected: Normal of the same state comes before the mode's own in the other state.
    for (auto [m, s] : {std::pair{mode, state}, std::pair{QIcon::Normal, state}, std::pair{mode, other},
                        std::pair{QIcon::Normal, other}})
        if (auto* c = find(m, s)) return c;
    return nullptr;
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    const int pixels = std::min(size.width(), size.height());
    if (pixels <= 0) return {};
    if (mode == QIcon::Active) mode = QIcon::Normal; // the style draws Active as Normal
    // Adding to a std::map leaves references valid, so this entry can be filled in further down.
    // One left null, as when no colour is found, is worked out again next time.
    auto& picture = pictures_[{pixels, static_cast<int>(mode), static_cast<int>(state)}];
    if (!picture.isNull()) return picture;
    const Color* color = colorFor(mode, state);
    if (!color) return {};
    auto shape = shapes_.find(pixels);
    if (shape == shapes_.end()) shape = shapes_.emplace(pixels, SystemSymbol::shape(name_, pixels)).first;
    picture = SystemSymbol::tinted(shape->second, pixels, color->color, 1.0);
    // With only a Normal colour, Disabled is tinted as Normal first and the style then derives the
    // disabled look from that picture.
    if (color->mode != mode) {
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }
    return picture;
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // pixmap() counts device pixels: 16 × 16 at ratio 2 asks for 32, and the ratio set on this
    // copy makes it draw 16 wide. The cached picture keeps ratio 1.
    QPixmap pm = pixmap(rect.size() * ratio, mode, state);
    pm.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), pm);
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const int side = std::min(size.width(), size.height());
    return {side, side};
}

QIconEngine* SymbolIconEngine::clone() const {
    // The copy starts with empty caches and draws its own pictures.
    return new SymbolIconEngine(name_, colors_);
}

QString SymbolIconEngine::key() const {
    return QStringLiteral("pierwick-symbol");
}

QString SymbolIconEngine::iconName() {
    return name_;
}

} // namespace pierwick
