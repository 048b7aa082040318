// Draws the application-icon pictures into a folder: Razo in its regular light and dark form, and
// Crest, Frame and Tiles in all six variants (regular, clear and tinted, each light and dark); and the
// bundle's own icon, Razo's regular light drawing, into its own file. Run by the build; the pictures
// are never kept in the repository.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

// Large enough for any icon size a desktop shows (a 128-point Dock tile at twice the pixels), small
// enough that reading one at start costs little.
constexpr int kSize = 256;

enum class Style { regular, clear, tinted };

// One look of an icon. The suffix ends up in the file name, so "Dark" gives Razo-Dark.png, while
// style and dark together choose the branch in paint().
struct Variant {
    const char* suffix;
    Style style;
    bool dark;
};

// The order matters: a design takes its variants from the front of this table, so a count of 2
// means Default and Dark. The regular pair must stay first, and Default at index 0 is also the
// look of the bundle's icon.
constexpr Variant kVariants[] = {
    {"Default", Style::regular, false},    {"Dark", Style::regular, true},
    {"ClearLight", Style::clear, false},   {"ClearDark", Style::clear, true},
    {"TintedLight", Style::tinted, false}, {"TintedDark", Style::tinted, true},
};

// One design: its two colours and the motif, drawn with whatever brush the variant gives.
struct Design {
    const char* name;
    // The gradient's ends: from at the plate's top left, to at its bottom right.
    QColor from, to;
    // May run twice on one picture, first for a shade and then for the motif itself. It is free to
    // leave its own pen and brush set on the painter.
    std::function<void(QPainter&, const QBrush&)> motif;
    // Must not exceed the table's six entries, since main() indexes by it unchecked.
    int variants; // how many of kVariants it has
};

// The square all drawing is laid out in. At 256 pixels the inset is 23.04, which leaves a plate of
// 209.92 a side and a transparent margin around it.
QRectF plate() {
    const double inset = kSize * 0.09;
    return QRectF(inset, inset, kSize - 2 * inset, kSize - 2 * inset);
}

// The gradient is fixed to the plate's corners rather than to the shape being filled, so each part
// of a motif takes the colour of its place on the plate.
QLinearGradient diagonal(const QColor& from, const QColor& to) {
    QRectF r = plate();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

void rise(QPainter& p, const QBrush& brush) {
    const QRectF r = plate();
    const double cx = r.center().x(), horizon = r.top() + r.height() * 0.62, radius = r.width() * 0.24;
    QPainterPath sun;
    sun.moveTo(cx - radius, horizon);
    // Qt counts angles counter-clockwise from three o'clock, so starting at 180 and sweeping -180
    // runs from the left end over the top to the right: the upper half only.
    sun.arcTo(QRectF(cx - radius, horizon - radius, 2 * radius, 2 * radius), 180, -180);
    sun.closeSubpath();
    p.fillPath(sun, brush);
    p.setPen(QPen(brush, r.width() * 0.045, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + r.width() * 0.16, horizon + r.height() * 0.08),
               QPointF(r.right() - r.width() * 0.16, horizon + r.height() * 0.08));
    p.drawLine(QPointF(r.left() + r.width() * 0.30, horizon + r.height() * 0.18),
               QPointF(r.right() - r.width() * 0.30, horizon + r.height() * 0.18));
    for (int i = 0; i < 5; ++i) {
        // Angles 200, 235, 270, 305 and 340 degrees. With y growing downwards their sines are
        // negative, so the rays point up, the middle one straight up.
        const double a = (200 + i * 35) * M_PI / 180.0;
        QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(QPointF(cx, horizon) + dir * radius * 1.3, QPointF(cx, horizon) + dir * radius * 1.6);
    }
}

void crest(QPainter& p, const QBrush& brush) {
    const QRectF r = plate();
    // Turns fractions of the plate into pixels, with y measured down from its top.
    auto at = [&](double x, double y) { return QPointF(r.left() + r.width() * x, r.top() + r.height() * y); };
    QPainterPath ridge;
    ridge.moveTo(at(0.14, 0.76));
    ridge.lineTo(at(0.40, 0.30));
    ridge.lineTo(at(0.54, 0.52));
    ridge.lineTo(at(0.64, 0.40));
    ridge.lineTo(at(0.86, 0.76));
    ridge.closeSubpath();
    p.fillPath(ridge, brush);
    QPainterPath wave;
    wave.moveTo(at(0.14, 0.84));
    wave.cubicTo(at(0.32, 0.78), at(0.50, 0.90), at(0.86, 0.82));
    p.setPen(QPen(brush, r.width() * 0.04, Qt::SolidLine, Qt::RoundCap));
    // drawPath also fills with the painter's current brush; none is set on the way here, so the
    // wave is only a stroke.
    p.drawPath(wave);
}

void frame(QPainter& p, const QBrush& brush) {
    const QRectF r = plate();
    const QRectF window =
        r.adjusted(r.width() * 0.16, r.height() * 0.2, -r.width() * 0.16, -r.height() * 0.2);
    const double line = r.width() * 0.045;
    p.setPen(QPen(brush, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this a brush left on the painter would fill the outlined window.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(window, r.width() * 0.05, r.width() * 0.05);
    const double bar = window.top() + window.height() * 0.2;
    p.drawLine(QPointF(window.left(), bar), QPointF(window.right(), bar));
    p.drawLine(QPointF(window.center().x(), bar), QPointF(window.center().x(), window.bottom()));
    // The left half filled: a window snapped to a side.
    QRectF half(window.left() + line, bar + line, window.width() / 2 - 2 * line,
                window.bottom() - bar - 2 * line);
    p.fillRect(half, brush);
    for (int i = 0; i < 3; ++i)
        p.fillPath(
            [&] {
                QPainterPath dot;
                const double d = window.height() * 0.07;
                dot.addEllipse(QPointF(window.left() + d * (1.2 + i * 1.3), (window.top() + bar) / 2), d / 2,
                               d / 2);
                return dot;
            }(),
            brush);
}

void tiles(QPainter& p, const QBrush& brush) {
    const QRectF r = plate();
    // Two cells and the gap span 0.62 of the plate: about 58.8 + 12.6 + 58.8 = 130.2 pixels.
    const double gap = r.width() * 0.06, cell = (r.width() * 0.62 - gap) / 2;
    const QPointF origin(r.center().x() - cell - gap / 2, r.center().y() - cell - gap / 2);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            QRectF t(origin.x() + col * (cell + gap), origin.y() + row * (cell + gap), cell, cell);
            QPainterPath path;
            path.addRoundedRect(t, cell * 0.22, cell * 0.22);
            if (row == 0 && col == 0) {
                p.fillPath(path, brush);
            } else {
                p.setPen(QPen(brush, r.width() * 0.035));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path.translated(0, 0));
            }
        }
}

// Lays down the plate for the style and picks the motif's brush in the switch, then draws the
// motif last so that it lies on top.
QImage paint(const Design& d, const Variant& v) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it keeps the margin and the rounded corners
    // see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    const double radius = plate().width() * 0.225;
    body.addRoundedRect(plate(), radius, radius);

    QBrush motif;
    switch (v.style) {
    case Style::regular:
        if (v.dark) {
            p.fillPath(body, diagonal(QColor(0x3a, 0x3a, 0x40), QColor(0x16, 0x16, 0x1a)));
            motif = diagonal(d.from.lighter(115), d.to.lighter(125));
        } else {
            p.fillPath(body, diagonal(d.from, d.to));
            motif = QColor(255, 255, 255);
        }
        break;
    case Style::clear:
        // Both layers are translucent and add up: in light, alphas 120 and 70 of 255 cover about
        // 62% of what lies behind, in dark 110 and 50 about 54%.
        p.fillPath(body, v.dark ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 120));
        { // a faint wash of the design's colours through the glass
            QColor from = d.from, to = d.to;
            from.setAlpha(v.dark ? 50 : 70);
            to.setAlpha(v.dark ? 50 : 70);
            p.fillPath(body, diagonal(from, to));
        }
        p.setPen(QPen(QColor(255, 255, 255, v.dark ? 90 : 200), kSize * 0.006));
        p.drawPath(body);
        motif = QColor(255, 255, 255, v.dark ? 225 : 245);
        if (!v.dark) { // a soft shade so the white motif reads on a light glass
            // The shade sits about 2 pixels lower. Restoring undoes that shift, without which the
            // motif would land exactly on its shade and hide it.
            p.save();
            p.translate(0, kSize * 0.008);
            d.motif(p, QColor(0, 0, 0, 45));
            p.restore();
        }
        break;
    case Style::tinted:
        // Greys only: the design's own colours play no part here, so the motif alone tells the
        // designs apart.
        p.fillPath(body, v.dark ? diagonal(QColor(0x26, 0x26, 0x26), QColor(0x10, 0x10, 0x10))
                                : diagonal(QColor(0xf6, 0xf6, 0xf6), QColor(0xd8, 0xd8, 0xd8)));
        motif = v.dark ? QColor(0xd6, 0xd6, 0xd6) : QColor(0x44, 0x44, 0x44);
        break;
    }
    d.motif(p, motif);
    // Painting must be finished before the image leaves the function.
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <AppIcons folder> <bundle icon file>\n", argv[0]);
        return 2;
    }
    // Writes PNG whatever the path's extension. It makes no folders, so the target folder must
    // exist beforehand.
    const auto save = [](const QImage& image, const QString& path) {
        if (image.save(path, "PNG")) return true;
        std::fprintf(stderr, "can't write %s\n", path.toLocal8Bit().constData());
        return false;
    };
    const Design designs[] = {
        {"Razo", QColor(0xff, 0x9a, 0x3c), QColor(0xe8, 0x4a, 0x7a), rise, 2},
        {"Crest", QColor(0x2e, 0xc4, 0xc8), QColor(0x25, 0x5f, 0xd8), crest, 6},
        {"Frame", QColor(0x7b, 0x6c, 0xf6), QColor(0x9b, 0x3c, 0xc4), frame, 6},
        {"Tiles", QColor(0x4c, 0xd9, 0x7b), QColor(0x14, 0x9a, 0x8f), tiles, 6},
    };
    // Writes 2 + 3 × 6 = 20 pictures. The first failure ends the run with status 1 and leaves the
    // pictures already written in place.
    for (const auto& d : designs)
        for (int i = 0; i < d.variants; ++i)
            if (!save(paint(d, kVariants[i]),
                      QString("%1/%2-%3.png").arg(argv[1], d.name, kVariants[i].suffix)))
                return 1;
    // Relies on Razo being the first design and Default the first variant.
    return save(paint(designs[0], kVariants[0]), QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
