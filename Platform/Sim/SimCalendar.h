#pragma once
// The simulated desktop's calendar store: the authorisation this application holds for events.

#include "Platform/Calendar.h"

namespace pierwick::sim {

class SimCalendar final : public platform::Calendar {
public:
    int authorizationStatusForEvents() override { return authorization; }
    int authorization = notDetermined;
};

} // namespace pierwick::sim
