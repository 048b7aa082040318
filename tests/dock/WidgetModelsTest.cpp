/*
 * Checks two display models without a window or a real clock. The slider test is one run whose
 * order matters: the player sets the position until editing begins, moves then go out through a
 * callback, and the player takes over again once editing ends. The calendar test hands the
 * subtitle its weekday and time formatters, pins the time zone and a fixed now, and runs a table
 * of events placed by their distance in hours from that moment.
 */
#include "Pierwick/dock/CalendarEventSubtitle.h"
#include "Pierwick/dock/VolumeSlider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace pierwick {
namespace {

TEST(VolumeSlider, FollowsThePlayerUntilTheUserDrags) {
    VolumeSlider s;
    std::vector<int> sent;
    s.onVolume = [&](int v) { sent.push_back(v); };
    EXPECT_EQ(s.volume(), 0);
    s.appear(40);
    EXPECT_EQ(s.volume(), 40);
    s.playerVolumeChanged(55);
    EXPECT_EQ(s.volume(), 55);
    EXPECT_TRUE(sent.empty());

    s.beginEditing();
    // The slider keeps the exact 42.5, while the callback gets the whole number 43.
    s.moved(42.5);
    s.playerVolumeChanged(70); // a poll while dragging does not move the slider
    EXPECT_EQ(s.volume(), 42.5);
    s.moved(0);
    EXPECT_STREQ(s.speakerSymbol(), "speaker.slash.fill");
    // Ending the drag sends nothing more: the list holds one number per move, and the player's own
    // changes added none.
    s.endEditing();
    EXPECT_EQ(sent, (std::vector<int>{43, 0}));
    s.playerVolumeChanged(20);
    EXPECT_EQ(s.volume(), 20);
    EXPECT_STREQ(s.speakerSymbol(), "speaker.wave.2.fill");
}

struct SubtitleCase {
    const char* name;
    double startIn; // hours from now
    double endIn;
    bool allDay;
    const char* expected;
};

TEST(CalendarEventSubtitle, NamesTheDayAndTheTime) {
    // The formatters below use gmtime_r and ignore TZ; the zone is set so that local days in this
    // process begin at the same midnight as theirs.
    setenv("TZ", "UTC", 1);
    tzset();
    // Wednesday 2026-03-25 10:00 UTC.
    const double now = 1774432800;
    CalendarEventSubtitle subtitle{[](double t) {
                                       static const char* names[] = {"Sunday",    "Monday",   "Tuesday",
                                                                     "Wednesday", "Thursday", "Friday",
                                                                     "Saturday"};
                                       std::time_t s = static_cast<std::time_t>(t);
                                       std::tm tm{};
                                       gmtime_r(&s, &tm);
                                       return std::string(names[tm.tm_wday]);
                                   },
                                   [](double t) {
                                       std::time_t s = static_cast<std::time_t>(t);
                                       std::tm tm{};
                                       gmtime_r(&s, &tm);
                                       char buf[8];
                                       std::strftime(buf, sizeof buf, "%H:%M", &tm);
                                       return std::string(buf);
                                   }};
    // Offsets count from Wednesday 10:00, so -34 is Tuesday 00:00 and 14.5 is Thursday 00:30. A
    // start exactly at now counts as running, and an event seven days ahead gets the plain weekday
    // although today has the same name.
    const SubtitleCase cases[] = {
        {"later today", 3, 4, false, "Today · 13:00"},
        {"all day today", -10, 14, true, "Today · All day"},
        {"all day since yesterday", -34, 14, true, "Tuesday · All day"},
        {"running since yesterday", -20, 30, false, "Now · until 16:00"},
        {"starting this moment", 0, 1, false, "Now · until 11:00"},
        {"tomorrow just after midnight", 14.5, 15, false, "Tomorrow · 00:30"},
        {"exactly seven days ahead", 7 * 24, 7 * 24 + 1, false, "Wednesday · 10:00"},
    };
    for (const auto& c : cases) {
        CalendarEventInfo e;
        e.start = now + c.startIn * 3600;
        e.end = now + c.endIn * 3600;
        e.isAllDay = c.allDay;
        EXPECT_EQ(subtitle(e, now), c.expected) << c.name;
    }
    unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace pierwick
