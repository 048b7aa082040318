#pragma once
// The coming events of the user's calendars for the Calendar icon's preview, and the request for
// access to them. Every call reads the store afresh. Main thread only.

#include "CalendarEventInfo.h"

#include "Platform/Calendar.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class CalendarService {
  public:
    static constexpr const char* kUntitled = "Untitled";

    CalendarService(platform::Calendar& calendar, platform::MainLoop& mainLoop);

    // The answer to an access request: whether it was granted, or the store's error, when it reported
    // one (the request failed). A refusal is `granted` false without an error.
    struct AccessResult {
        bool granted = false;
        std::optional<std::string> error;
        bool operator==(const AccessResult&) const = default;
    };
    // Asks for full access to events (the system prompts the first time); `done` hears the result.
    void requestAccess(std::function<void(const AccessResult&)> done);
    // At most `limit` events that end after now and begin before `days` calendar days from now,
    // earliest start first (events with equal starts in the store's order). Empty without full access.
    std::vector<CalendarEventInfo> upcomingEvents(int limit, int days);

    // `days` calendar days after `moment` in the local calendar (the same wall-clock time, across
    // changes of daylight saving time); nothing when it cannot be computed.
    static std::optional<double> addingDays(double moment, int days);
    // A new random UUID in its standard text form (upper-case hexadecimal, 8-4-4-4-12).
    static std::string makeUUID();

  private:
    platform::Calendar& calendar_;
    platform::MainLoop& mainLoop_;
};

} // namespace pierwick
