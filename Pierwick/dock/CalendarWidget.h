#pragma once
// The calendar widget of the Dock preview: an access button without access, "No events in the
// next 7 days" without events, else one row per event with its calendar's colour, title and
// subtitle.

#include "CalendarEventInfo.h"
#include "CalendarEventSubtitle.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace pierwick {

class CalendarWidget : public QWidget {
    Q_OBJECT

  public:
    CalendarWidget(const std::vector<CalendarEventInfo>& events, bool isAuthorized,
                   std::function<void()> onRequestAccess, double now, QWidget* parent = nullptr);

    // The subtitle in the user's locale.
    static std::string subtitle(const CalendarEventInfo& event, double now);
    static CalendarEventSubtitle localeSubtitle();
};

} // namespace pierwick
