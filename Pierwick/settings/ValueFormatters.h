#pragma once
// The texts that the Dock page's sliders show beside themselves.

#include <QString>

namespace pierwick {

// Two fraction digits in the current locale, then " s": 0.05 → "0.05 s" (or "0,05 s").
QString formatSeconds(double seconds);
// The whole number, fraction dropped, in plain digits, then " pt": 359.9 → "359 pt".
QString formatPoints(double points);

} // namespace pierwick
