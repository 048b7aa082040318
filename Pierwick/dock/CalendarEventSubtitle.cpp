#include "CalendarEventSubtitle.h"

#include <cmath>
#include <ctime>

namespace pierwick {

namespace {

// The local date of a moment as a count of days, so that differences are calendar days.
long localDay(double moment) {
    std::time_t t = static_cast<std::time_t>(std::floor(moment));
    std::tm local{};
    localtime_r(&t, &local);
    // Days since the civil epoch of the local date (proleptic Gregorian).
    int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

} // namespace

int CalendarEventSubtitle::daysBetween(double from, double to) {
    return static_cast<int>(localDay(to) - localDay(from));
}

std::string CalendarEventSubtitle::operator()(const CalendarEventInfo& event, double now) const {
    const int days = daysBetween(now, event.start);
    const std::string day = days == 0 ? "Today" : days == 1 ? "Tomorrow" : weekdayName(event.start);
    if (event.isAllDay) return day + " · All day";
    if (event.start <= now) return "Now · until " + shortTime(event.end);
    return day + " · " + shortTime(event.start);
}

} // namespace pierwick
