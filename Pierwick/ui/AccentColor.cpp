/*
 * A choice's own RGB value becomes an opaque colour; without one, the given colour serves.
 */
#include "Pierwick/ui/AccentColor.h"

namespace pierwick {

QColor accentColor(AccentChoice choice, const QColor& system) {
    if (auto rgb = Accents::color(choice)) return QColor::fromRgb(static_cast<QRgb>(*rgb));
    return system;
}

} // namespace pierwick
