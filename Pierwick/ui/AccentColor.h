#pragma once
// The colour an accent choice paints with.

#include "Pierwick/core/AccentChoice.h"

#include <QColor>

namespace pierwick {

// The choice's own colour; `system` (the palette's highlight) for the system choice.
QColor accentColor(AccentChoice choice, const QColor& system);

} // namespace pierwick
