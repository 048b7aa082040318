#pragma once
// The calendar store: this process's authorisation for events, and the events of all calendars.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::platform {

// One event as the store gives it. Times are wall-clock seconds since 1970.
struct CalendarEvent {
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    double start = 0;
    double end = 0;
    bool allDay = false;
    // The colour of the event's calendar: red, green, blue and alpha, each 0 to 1.
    double red = 0, green = 0, blue = 0, alpha = 1;
};

class Calendar {
  public:
    // The system's raw codes: 0 not determined, 1 restricted, 2 denied, 3 full access, 4 write only;
    // later systems may add others.
    static constexpr int notDetermined = 0;
    static constexpr int restricted = 1;
    static constexpr int denied = 2;
    static constexpr int fullAccess = 3;
    static constexpr int writeOnly = 4;

    virtual ~Calendar() = default;
    virtual int authorizationStatusForEvents() = 0;
    // Asks the user for full access to events; `done` hears, on the main loop, whether it was granted
    // and the store's error when it reports one (its description).
    using AccessAnswer = std::function<void(bool granted, const std::optional<std::string>& error)>;
    virtual void requestFullAccessToEvents(AccessAnswer done) = 0;
    // The events of every calendar that overlap `start` to `end`, in the store's order.
    virtual std::vector<CalendarEvent> events(double start, double end) = 0;
};

} // namespace pierwick::platform
