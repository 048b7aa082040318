#include "ValueFormatters.h"

#include <QLocale>

#include <cmath>

namespace pierwick {

QString formatSeconds(double seconds) {
    // A default-made locale is the current default, so a later change of locale is followed.
    return QLocale().toString(seconds, 'f', 2) + QStringLiteral(" s");
}

QString formatPoints(double points) {
    return QString::number(static_cast<long long>(std::trunc(points))) + QStringLiteral(" pt");
}

} // namespace pierwick
