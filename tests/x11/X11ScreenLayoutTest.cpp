// The per-monitor rule of the X11 screens: on recorded RandR replies (a GetMonitors reply of a
// server with two heads of different sizes), and as the app reads two monitors of a desktop's
// server, a dock on one of them and the work area that a real window manager publishes with it.

#include "Platform/X11/X11ScreenLayout.h"

#include "X11Fixture.h"

#include "Platform/GeometryText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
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
        if (!m.outputs.empty())
            std::memcpy(bytes.data() + at + sizeof info, m.outputs.data(), 4 * m.outputs.size());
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
    struts.push_back(
        *X11ScreenLayout::Strut::from({0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0}, rootWidth, rootHeight));
    struts.push_back(
        *X11ScreenLayout::Strut::from({0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 1920, 3199}, rootWidth, rootHeight));
    struts.push_back(*X11ScreenLayout::Strut::from({50, 0, 0, 0}, rootWidth, rootHeight));
    EXPECT_FALSE(X11ScreenLayout::Strut::from({1, 2}, rootWidth, rootHeight));

    const auto screens = X11ScreenLayout::screens(monitors, {struts, std::nullopt}, rootWidth, rootHeight);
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
    EXPECT_EQ(X11ScreenLayout::screens(monitors, {}, 800, 600)[0].visibleFrame,
              (BottomLeftRect{0, 0, 800, 600}));
    EXPECT_TRUE(X11ScreenLayout::screens({}, {}, 800, 600).empty());
}

TEST(X11ScreenLayout, TheWorkAreaCutsEachMonitorOnlyAtTheRootEdgesItLiesOn) {
    using Rect = X11ScreenLayout::Rect;
    using Monitor = X11ScreenLayout::Monitor;
    const Monitor single{1, true, 0, 0, 1600, 900, {}};
    const Monitor left{1, true, 0, 0, 1600, 900, {}}, right{2, false, 1600, 0, 1600, 900, {}};
    const Monitor upper{1, true, 0, 0, 1600, 900, {}}, lower{2, false, 0, 900, 1600, 900, {}};
    const Monitor wide{1, true, 0, 0, 1920, 1080, {}}, shorter{2, false, 1920, 0, 1280, 1024, {}};
    const auto topPanel = *X11ScreenLayout::Strut::from({0, 0, 30, 0, 0, 0, 0, 0, 0, 1599, 0, 0}, 1600, 900);
    const Monitor wideLeft{1, true, 0, 0, 1920, 1080, {}}, wideRight{2, false, 1920, 0, 1920, 1080, {}};
    const auto rightDock =
        *X11ScreenLayout::Strut::from({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 1920, 3839}, 3840, 1080);
    const auto upperLeftPanel =
        *X11ScreenLayout::Strut::from({50, 0, 0, 0, 0, 899, 0, 0, 0, 0, 0, 0}, 1600, 1800);
    struct Case {
        const char* layout;
        std::vector<Monitor> monitors;
        int rootWidth, rootHeight;
        X11ScreenLayout::Reserved reserved;
        std::vector<Rect> visible; // per monitor, in the order given
    };
    const std::vector<Case> cases{
        {"one monitor, the manager's toolbar at the bottom",
         {single},
         1600,
         900,
         {{}, Rect{0, 0, 1600, 880}},
         {{0, 0, 1600, 880}}},
        {"one monitor, no work area", {single}, 1600, 900, {}, {{0, 0, 1600, 900}}},
        {"side by side, a toolbar at the bottom: both lie on the root's bottom edge",
         {left, right},
         3200,
         900,
         {{}, Rect{0, 0, 3200, 874}},
         {{0, 0, 1600, 874}, {1600, 0, 1600, 874}}},
        {"side by side, a panel on the left edge: only the left monitor",
         {left, right},
         3200,
         900,
         {{}, Rect{40, 0, 3160, 900}},
         {{40, 0, 1560, 900}, {1600, 0, 1600, 900}}},
        {"stacked, a panel at the top and a taskbar at the bottom: each on its own monitor",
         {upper, lower},
         1600,
         1800,
         {{}, Rect{0, 30, 1600, 1744}},
         {{0, 30, 1600, 870}, {0, 900, 1600, 874}}},
        {"a client's strut at the top and the manager's taskbar at the bottom",
         {single},
         1600,
         900,
         {{topPanel}, Rect{0, 0, 1600, 874}},
         {{0, 30, 1600, 844}}},
        {"a strut and a work area over the same edge: the larger counts",
         {single},
         1600,
         900,
         {{topPanel}, Rect{0, 20, 1600, 880}},
         {{0, 30, 1600, 870}}},
        {"monitors of different heights: the shorter one is not on the root's bottom edge",
         {wide, shorter},
         3200,
         1080,
         {{}, Rect{0, 0, 3200, 1050}},
         {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}}},
        {"a work area edge outside the monitor is left alone",
         {left, right},
         3200,
         900,
         {{}, Rect{0, 0, 1500, 900}},
         {{0, 0, 1600, 900}, {1600, 0, 1600, 900}}},
        // A dock reserving 40 px at the bottom of the right one of two 1920 × 1080 monitors, and the
        // work area each manager publishes with it.
        {"the dock alone makes the work area's bottom (openbox, metacity): the left monitor keeps it",
         {wideLeft, wideRight},
         3840,
         1080,
         {{rightDock}, Rect{0, 0, 3840, 1040}},
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1040}}},
        {"the manager's toolbar on the left monitor makes the bottom (fluxbox)",
         {wideLeft, wideRight},
         3840,
         1080,
         {{rightDock}, Rect{0, 0, 3840, 1060}},
         {{0, 0, 1920, 1060}, {1920, 0, 1920, 1040}}},
        {"the manager's taskbar on the left monitor makes the bottom (icewm)",
         {wideLeft, wideRight},
         3840,
         1080,
         {{rightDock}, Rect{0, 0, 3840, 1054}},
         {{0, 0, 1920, 1054}, {1920, 0, 1920, 1040}}},
        {"a left strut on the upper monitor makes the work area's left edge: the lower keeps it",
         {upper, lower},
         1600,
         1800,
         {{upperLeftPanel}, Rect{50, 0, 1550, 1800}},
         {{50, 0, 1550, 900}, {0, 900, 1600, 900}}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.monitors.size(); ++i) {
            const Rect v = X11ScreenLayout::visibleArea(c.monitors[i], c.reserved, c.rootWidth, c.rootHeight);
            EXPECT_TRUE(v == c.visible[i]) << c.layout << ", monitor " << i << ": " << v.x << "," << v.y
                                           << " " << v.width << "x" << v.height;
        }
    }
}

TEST(X11ScreenLayout, TheWorkAreaIsTheCurrentDesktops) {
    const std::vector<std::uint32_t> words{0, 0, 1600, 880, 0, 24, 1600, 876};
    EXPECT_TRUE(X11ScreenLayout::workArea(words, 0) == (X11ScreenLayout::Rect{0, 0, 1600, 880}));
    EXPECT_TRUE(X11ScreenLayout::workArea(words, 1) == (X11ScreenLayout::Rect{0, 24, 1600, 876}));
    EXPECT_FALSE(X11ScreenLayout::workArea(words, 2));
    EXPECT_FALSE(X11ScreenLayout::workArea({0, 0, 0, 0}, 0));
}

namespace {
using pierwick::test::WindowManager;
using pierwick::test::X11Test;
using pierwick::test::XDesktop;
namespace x11 = pierwick::x11;

xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// A dock of this test's own at the bottom of the root's right half, reserving `height` px there.
xcb_window_t mapRightHalfDock(XDesktop& d, int height) {
    xcb_connection_t* c = d.c();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int half = d.width() / 2;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, d.root(), static_cast<std::int16_t>(half),
                      static_cast<std::int16_t>(d.height() - height), static_cast<std::uint16_t>(half),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, d.atom(x11::Atom::NetWmWindowType), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    const std::uint32_t strut[12]{0,
                                  0,
                                  0,
                                  static_cast<std::uint32_t>(height),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  static_cast<std::uint32_t>(half),
                                  static_cast<std::uint32_t>(d.width() - 1)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, d.atom(x11::Atom::NetWmStrutPartial), XCB_ATOM_CARDINAL,
                        32, 12, strut);
    d.watch(w); // and the root's properties, the work area among them
    xcb_map_window(c, w);
    d.sync();
    return w;
}

std::string describe(const std::vector<pierwick::platform::Screen>& screens) {
    std::string text;
    for (const auto& s : screens)
        text += std::to_string(s.displayID) + ": " + pierwick::platform::text(s.frame) + " visible " +
                pierwick::platform::text(s.visibleFrame) + "; ";
    return text;
}

} // namespace

struct DockCase {
    WindowManager manager;
    int dockHeight;
    int leftBottom, rightBottom; // where each monitor's visible area ends
};

// Two 1920 × 1080 monitors side by side, made with RandR on the desktop's server before the manager
// starts; the app reads them, the struts and the manager's work area itself.
class X11ScreenLayoutOnManager : public X11Test, public ::testing::WithParamInterface<DockCase> {
  protected:
    XDesktop::Options options() override {
        // An xterm listed says the manager is done starting (openbox leaves alone a window mapped
        // before, though it has named itself).
        return {.width = 3840,
                .height = 1080,
                .xtermColours = {"#203040"},
                .xlogo = false,
                .manager = GetParam().manager,
                .monitors = {{"L", {0, 0, 1920, 1080}}, {"R", {1920, 0, 1920, 1080}}}};
    }
};

// The manager publishes its work area with a dock on the right monitor, and the app shares it out
// between the monitors. On openbox the dock alone makes the work area's bottom, so the left monitor
// stays whole; fluxbox's toolbar makes it, on the left monitor, which loses that much; xfwm4 leaves
// the dock out of its work area, and the dock's strut alone counts. icewm's taskbar stands on the
// left monitor only but reserves the root's whole bottom edge (a strut without a range, and the work
// area says the same); thicker than a 20 px dock, it counts on both.
TEST_P(X11ScreenLayoutOnManager, ADockOnTheRightMonitorCountsOnlyThere) {
    const DockCase& c = GetParam();
    XDesktop& d = *desktop;
    const xcb_window_t dock = mapRightHalfDock(d, c.dockHeight);
    // The manager publishes its work area as it takes the dock in; a quiet spell says it is done.
    ASSERT_TRUE(d.settle(
        [&] {
            const auto list = d.clientList(false);
            return std::find(list.begin(), list.end(), dock) != list.end();
        },
        [&] { pump(); }));
    using pierwick::platform::BottomLeftRect;
    using pierwick::platform::Screen;
    // The monitors by their names, the primary (none here) first and then in the server's order; bottom-left
    // coordinates from the first one's bottom edge.
    const std::vector<Screen> expected{
        {atom(d.c(), "L"), {0, 0, 1920, 1080}, {0, double(1080 - c.leftBottom), 1920, double(c.leftBottom)}},
        {atom(d.c(), "R"),
         {1920, 0, 1920, 1080},
         {1920, double(1080 - c.rightBottom), 1920, double(c.rightBottom)}}};
    std::vector<Screen> screens;
    EXPECT_TRUE(waitUntil("the app's screens to leave out the dock and the work area",
                          [&] {
                              screens = x->screens().screens();
                              return screens == expected;
                          }))
        << describe(screens) << "work area ends at " << d.workArea().y + d.workArea().height;
}
INSTANTIATE_TEST_SUITE_P(, X11ScreenLayoutOnManager,
                         ::testing::Values(DockCase{WindowManager::openbox, 40, 1080, 1040},
                                           DockCase{WindowManager::fluxbox, 40, 1060, 1040},
                                           DockCase{WindowManager::icewm, 20, 1054, 1054},
                                           DockCase{WindowManager::xfwm4, 40, 1080, 1040}),
                         [](const auto& info) {
                             return pierwick::test::WindowManagerSession::of(info.param.manager).name;
                         });
