#pragma once
// The second line of a calendar row: the day ("Today", "Tomorrow" or the weekday) and the time,
// "All day" for all-day events, or "Now · until" the end for a running event. Days are those of
// the local calendar; the weekday name and the short time come from the user's locale.

#include "CalendarEventInfo.h"

#include <functional>
#include <string>

namespace pierwick {

struct CalendarEventSubtitle {
    // The locale's full weekday name and short time of day of a moment (wall-clock seconds).
    std::function<std::string(double)> weekdayName;
    std::function<std::string(double)> shortTime;

    std::string operator()(const CalendarEventInfo& event, double now) const;
    // Whole local calendar days from the day of `from` to the day of `to`.
    static int daysBetween(double from, double to);
};

} // namespace pierwick
