/*
 * Multiplies whichever size the font carries; a pixel size is rounded to whole pixels.
 */
#include "Pierwick/ui/ScaledFont.h"

namespace pierwick {

QFont scaledFont(QFont font, qreal factor) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

} // namespace pierwick
