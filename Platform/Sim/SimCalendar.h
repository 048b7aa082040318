#pragma once
// The simulated desktop's calendar store: the authorisation this application holds for events,
// and the events of its calendars.

#include "Platform/Calendar.h"

namespace pierwick::sim {

class SimCalendar final : public platform::Calendar {
  public:
    int authorizationStatusForEvents() override { return authorization; }
    // The user's answer to a request: full access or denied, or the store's error; `done` hears it at once.
    void requestFullAccessToEvents(AccessAnswer done) override {
        ++requests;
        if (!requestError && authorization == notDetermined)
            authorization = grantsRequest ? fullAccess : denied;
        if (done) done(!requestError && authorization == fullAccess, requestError);
    }
    // The store's events overlapping the range (only with full access, as the system answers),
    // in the order they were added.
    std::vector<platform::CalendarEvent> events(double start, double end) override {
        ++queries;
        std::vector<platform::CalendarEvent> out;
        if (authorization != fullAccess) return out;
        for (const auto& e : storedEvents)
            if (e.start < end && e.end > start) out.push_back(e);
        return out;
    }
    int authorization = notDetermined;
    std::vector<platform::CalendarEvent> storedEvents;
    int queries = 0;
    bool grantsRequest = true;
    // Reported instead of an answer when set.
    std::optional<std::string> requestError;
    int requests = 0;
};

} // namespace pierwick::sim
