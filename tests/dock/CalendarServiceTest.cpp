/*
 * Checks how calendar access is asked for and which events the service lists, using a simulated
 * calendar and the loop's virtual clock. Events are placed relative to that clock, so running,
 * ended and coming ones do not depend on when the tests run. The store is queried only with full
 * access, so the listing tests grant it first. The last test calls the day arithmetic directly, in
 * a time zone that it sets itself.
 */
#include "support/SimPlatform.h"

#include "Pierwick/dock/CalendarService.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {

using platform::Calendar;
using platform::CalendarEvent;

// The platform comes first because the service is built on its calendar and loop.
struct CalendarScene {
    SimPlatform p;
    CalendarService service{p.desktop.calendar, p.loop};
    double now() const { return p.loop.nowWall(); }
    // Both times are seconds from now, negative for the past. An absent id or title stays absent
    // in the event.
    void add(std::optional<std::string> id, std::optional<std::string> title, double startIn, double endIn) {
        CalendarEvent e;
        e.identifier = std::move(id);
        e.title = std::move(title);
        e.start = now() + startIn;
        e.end = now() + endIn;
        p.desktop.calendar.storedEvents.push_back(e);
    }
    std::vector<std::string> titles(int limit = 6) {
        std::vector<std::string> out;
        for (const auto& e : service.upcomingEvents(limit, 7))
            out.push_back(e.title);
        return out;
    }
};

TEST(CalendarService, WithoutFullAccessTheStoreIsNotAsked) {
    // 9 is none of the named states and must count as no access, as must writeOnly, which does not
    // allow reading.
    for (int status :
         {Calendar::notDetermined, Calendar::restricted, Calendar::denied, Calendar::writeOnly, 9}) {
        CalendarScene s;
        s.p.desktop.calendar.authorization = status;
        s.add("a", "A", 60, 120);
        EXPECT_TRUE(s.service.upcomingEvents(6, 7).empty()) << status;
        // The empty list alone could also come from filtering; the query count shows that the
        // store was left alone.
        EXPECT_EQ(s.p.desktop.calendar.queries, 0) << status;
    }
}

TEST(CalendarService, AccessRequestsAnswerGrantedRefusedOrTheStoresError) {
    using Result = CalendarService::AccessResult;
    // In the third row the store would grant access but also reports an error: the error wins and
    // access counts as refused.
    const struct {
        bool grants;
        std::optional<std::string> error;
        Result expected;
    } cases[] = {{true, std::nullopt, {true, std::nullopt}},
                 {false, std::nullopt, {false, std::nullopt}}, // a refusal is no error
                 {true, "The store is unavailable.", {false, "The store is unavailable."}}};
    for (const auto& c : cases) {
        CalendarScene s;
        s.p.desktop.calendar.grantsRequest = c.grants;
        s.p.desktop.calendar.requestError = c.error;
        // Stays empty if the callback is not called, which fails the comparison.
        std::optional<Result> heard;
        s.service.requestAccess([&](const Result& r) { heard = r; });
        EXPECT_EQ(heard, c.expected) << c.grants << c.error.value_or("");
    }
}

TEST(CalendarService, ListsTheEarliestRunningAndComingEvents) {
    CalendarScene s;
    s.p.desktop.calendar.authorization = Calendar::fullAccess;
    const double hour = 3600, day = 24 * hour;
    s.add("late", "Late", 3 * day, 3 * day + hour);
    s.add("tie1", "Tie first", day, day + hour);
    s.add("ended", "Ended a minute ago", -hour, -60);
    // An event that ends at this very moment is over, while one that began yesterday and still
    // runs is listed.
    s.add("now", "Ends right now", -hour, 0);
    s.add("tie2", "Tie second", day, day + hour);
    s.add("running", "Since yesterday", -day, hour);
    s.add("e5", "Five", 2 * day, 2 * day + hour);
    s.add("e6", "Six", 4 * day, 4 * day + hour);
    s.add("e7", "Seven", 5 * day, 5 * day + hour);
    s.add("far", "Next week", 8 * day, 8 * day + hour);
    // Sorted by start time, with the tied events in the order they were stored. "Seven" lies
    // within the seven days but is cut off by the limit of six.
    EXPECT_EQ(s.titles(), (std::vector<std::string>{"Since yesterday", "Tie first", "Tie second", "Five",
                                                    "Late", "Six"}));
    EXPECT_TRUE(s.titles(0).empty());
}

TEST(CalendarService, MissingTitleAndIdentifierGetFallbacks) {
    CalendarScene s;
    s.p.desktop.calendar.authorization = Calendar::fullAccess;
    s.add(std::nullopt, std::nullopt, 60, 120);
    auto first = s.service.upcomingEvents(6, 7);
    auto second = s.service.upcomingEvents(6, 7);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].title, "Untitled");
    EXPECT_EQ(first[0].id.size(), 36u);
    // 36 characters with a 4 at index 14 is the text form of a random UUID.
    EXPECT_EQ(first[0].id[14], '4');
    EXPECT_NE(first[0].id, second[0].id);
}

TEST(CalendarService, WeekEndsAfterSevenCalendarDays) {
    // 2026-03-25 12:00 in a zone that moves its clocks on 2026-03-29: seven calendar days are
    // one hour fewer than 7 × 24 hours.
    setenv("TZ", "Europe/Berlin", 1);
    // The C library picks up the changed TZ only through this call.
    tzset();
    const double moment = 1774436400; // 2026-03-25T11:00:00Z
    auto end = CalendarService::addingDays(moment, 7);
    ASSERT_TRUE(end);
    // Noon to noon local time: the start is at UTC+1 and the end at UTC+2, so 604800 seconds
    // shrink to 601200.
    EXPECT_EQ(*end - moment, 7 * 86400.0 - 3600);
    // The zone applies to the whole process, so it is undone for the tests that run after this
    // one.
    unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace pierwick::test
