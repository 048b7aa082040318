#pragma once
// One coming calendar event as the calendar widget lists it.

#include <cstdint>
#include <string>

namespace pierwick {

struct CalendarEventInfo {
    // Red, green, blue and alpha, each 0 to 1.
    struct Color {
        double red = 0, green = 0, blue = 0, alpha = 1;
        bool operator==(const Color&) const = default;
    };

    std::string id;
    std::string title;
    double start = 0; // wall-clock seconds since 1970
    double end = 0;
    bool isAllDay = false;
    Color color;

    bool operator==(const CalendarEventInfo&) const = default;
};

} // namespace pierwick
