#pragma once
// A font made larger or smaller by a factor in the unit it was given in: a desktop (or the
// screenshot tool) may size the application's font in pixels, where its point size is unset.

#include <QFont>

namespace pierwick {

// `font` at `factor` times its size, whether it was given in points or in pixels.
QFont scaledFont(QFont font, qreal factor);

} // namespace pierwick
