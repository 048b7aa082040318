// The per-monitor rule of the X11 screens on recorded RandR replies. Xvfb 21.1 does not keep
// monitors defined with `xrandr --setmonitor` (it lists its one screen monitor again), so two
// monitors cannot be had from it; the GetMonitors reply below is what a server with two heads sends.

#include "Platform/X11/X11ScreenLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using pierwick::platform::BottomLeftRect;
using pierwick::x11::X11ScreenLayout;

namespace {
struct RecordedMonitor {
    xcb_atom_t name;
    bool primary;
    std::int16_t x, y;
    std::uint16_t width, height;
    std::vector<xcb_randr_output_t> outputs;
};

// The bytes of a GetMonitors reply.
std::vector<std::uint8_t> monitorsReply(const std::vector<RecordedMonitor>& monitors) {
    std::vector<std::uint8_t> bytes(sizeof(xcb_randr_get_monitors_reply_t));
    xcb_randr_get_monitors_reply_t header{};
    header.response_type = 1;
    header.nMonitors = static_cast<std::uint32_t>(monitors.size());
    for (const auto& m : monitors) {
        xcb_randr_monitor_info_t info{};
        info.name = m.name;
        info.primary = m.primary;
        info.nOutput = static_cast<std::uint16_t>(m.outputs.size());
        info.x = m.x;
        info.y = m.y;
        info.width = m.width;
        info.height = m.height;
        const auto at = bytes.size();
        bytes.resize(at + sizeof info + 4 * m.outputs.size());
        std::memcpy(bytes.data() + at, &info, sizeof info);
        // A monitor without outputs has no array to copy from (memcpy is not given a null pointer).
        if (!m.outputs.empty()) std::memcpy(bytes.data() + at + sizeof info, m.outputs.data(), 4 * m.outputs.size());
        header.nOutputs += info.nOutput;
    }
    header.length = static_cast<std::uint32_t>((bytes.size() - 32) / 4);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}
} // namespace

TEST(X11ScreenLayout, EachMonitorLosesOnlyTheStrutsOnItAndThePrimaryComesFirst) {
    // A 1920 × 1080 head on the left and the primary 1280 × 1024 head on its right; a top panel
    // across the left head, a dock at the bottom of the right head, an old-style left strut.
    auto bytes = monitorsReply({{101, false, 0, 0, 1920, 1080, {7}}, {102, true, 1920, 0, 1280, 1024, {8}}});
    const auto monitors =
        X11ScreenLayout::monitors(*reinterpret_cast<const xcb_randr_get_monitors_reply_t*>(bytes.data()));
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].name, 102u);
    EXPECT_EQ(monitors[0].outputs, std::vector<xcb_randr_output_t>{8});

    const int rootWidth = 3200, rootHeight = 1080;
    std::vector<X11ScreenLayout::Strut> struts;
    struts.push_back(*X11ScreenLayout::Strut::from({0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0}, rootWidth, rootHeight));
    struts.push_back(*X11ScreenLayout::Strut::from({0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 1920, 3199}, rootWidth, rootHeight));
    struts.push_back(*X11ScreenLayout::Strut::from({50, 0, 0, 0}, rootWidth, rootHeight));
    EXPECT_FALSE(X11ScreenLayout::Strut::from({1, 2}, rootWidth, rootHeight));

    const auto screens = X11ScreenLayout::screens(monitors, struts, rootWidth, rootHeight);
    ASSERT_EQ(screens.size(), 2u);
    // Global coordinates start at the primary head; bottom-left ones flip with its height.
    EXPECT_EQ(screens[0].displayID, 102u);
    EXPECT_EQ(screens[0].frame, (BottomLeftRect{0, 0, 1280, 1024}));
    EXPECT_EQ(screens[0].visibleFrame, (BottomLeftRect{0, 40, 1280, 984}));
    EXPECT_EQ(screens[1].frame, (BottomLeftRect{-1920, -56, 1920, 1080}));
    EXPECT_EQ(screens[1].visibleFrame, (BottomLeftRect{-1870, -56, 1870, 1050}));
}

TEST(X11ScreenLayout, MonitorsWithoutAreaAreLeftOutAndNoneGivesNoScreens) {
    auto bytes = monitorsReply({{5, false, 0, 0, 0, 0, {}}, {6, false, 0, 0, 800, 600, {}}});
    const auto monitors =
        X11ScreenLayout::monitors(*reinterpret_cast<const xcb_randr_get_monitors_reply_t*>(bytes.data()));
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(X11ScreenLayout::screens(monitors, {}, 800, 600)[0].visibleFrame, (BottomLeftRect{0, 0, 800, 600}));
    EXPECT_TRUE(X11ScreenLayout::screens({}, {}, 800, 600).empty());
}
