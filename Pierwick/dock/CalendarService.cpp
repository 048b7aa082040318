/*
 * Reads coming events from the platform calendar and reshapes them into the plain records the
 * widget shows. upcomingEvents() checks authorization, computes the end of the window with
 * addingDays(), then filters, sorts, cuts and converts what the store returns. Access is requested
 * separately through requestAccess(), and nothing is cached, so a newly granted permission counts
 * from the next call.
 */
#include "CalendarService.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

namespace pierwick {

CalendarService::CalendarService(platform::Calendar& calendar, platform::MainLoop& mainLoop)
    : calendar_(calendar), mainLoop_(mainLoop) {}

// A reported error takes precedence: the result then has `granted` false whatever the store
// passed. `done` may be empty.
void CalendarService::requestAccess(std::function<void(const AccessResult&)> done) {
    calendar_.requestFullAccessToEvents(
        [done = std::move(done)](bool granted, const std::optional<std::string>& error) {
            if (!done) return;
            if (error)
                done({false, error});
            else
                done({granted, std::nullopt});
        });
}

std::optional<double> CalendarService::addingDays(double moment, int days) {
    if (!std::isfinite(moment)) return std::nullopt;
    // mktime works in whole seconds, so the fraction is set aside here and added back to the
    // result.
    const double whole = std::floor(moment);
    std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    // The day may run past the end of the month, as mktime normalizes it: 31 January plus 1
    // becomes 32 January, then 1 February.
    local.tm_mday += days;
    // Lets mktime decide whether daylight saving applies on the new date. Keeping the old flag
    // would shift the hour when the change falls in between.
    local.tm_isdst = -1;
    std::time_t later = std::mktime(&local);
    if (later == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<double>(later) + (moment - whole);
}

std::string CalendarService::makeUUID() {
    // Each thread seeds its own generator once, so no lock is needed.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t high = generator(), low = generator();
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;   // variant 1
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

std::vector<CalendarEventInfo> CalendarService::upcomingEvents(int limit, int days) {
    std::vector<CalendarEventInfo> out;
    if (calendar_.authorizationStatusForEvents() != platform::Calendar::fullAccess) return out;
    const double now = mainLoop_.nowWall();
    auto end = addingDays(now, days);
    if (!end) return out;
    std::vector<platform::CalendarEvent> events = calendar_.events(now, *end);
    // Drops events that ended at or before `now`; running events stay. Written as a negation so
    // that an end that is NaN is dropped as well.
    std::erase_if(events, [now](const platform::CalendarEvent& e) { return !(e.end > now); });
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    // The cut has to follow the sort, or later events could displace earlier ones. A negative
    // limit counts as 0.
    if (events.size() > static_cast<size_t>(std::max(limit, 0)))
        events.resize(static_cast<size_t>(std::max(limit, 0)));
    for (const auto& e : events) {
        CalendarEventInfo info;
        // An event without an identifier gets a new one on each call, so its record compares
        // unequal to the one from an earlier call.
        info.id = e.identifier && !e.identifier->empty() ? *e.identifier : makeUUID();
        info.title = e.title ? *e.title : kUntitled;
        info.start = e.start;
        info.end = e.end;
        info.isAllDay = e.allDay;
        info.color = {e.red, e.green, e.blue, e.alpha};
        out.push_back(std::move(info));
    }
    return out;
}

} // namespace pierwick
