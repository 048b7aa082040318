// Buttons that open a pane of the system's settings are shown only where the system has that pane,
// and the Windows page says nothing of the system's tiling where the system has none: the pages as a
// user sees them, on the offscreen platform.

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/guide/OnboardingView.h"
#include "Pierwick/guide/OnboardingWindowController.h"
#include "Pierwick/settings/GeneralSettings.h"
#include "Pierwick/settings/GeneralSettingsModel.h"
#include "Pierwick/settings/WindowSettings.h"
#include "Pierwick/windows/SystemTiling.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostWorkspace.h"
#include "Platform/Sim/SimNotifications.h"
#include "support/OffscreenApp.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

constexpr const char* kPaneScheme = "x-apple.systempreferences";

struct PaneButton {
    const char* title;
    const char* address;
};
// Every button of the app that opens a pane of the system's settings, with the pane it opens.
const PaneButton kPaneButtons[] = {
    {"Open Accessibility Settings\u2026", AccessibilityMonitor::kSettingsURL},
    {"Open Screen Recording Settings\u2026", ScreenRecordingPermission::kSettingsAddress},
    {"Open Calendars Settings\u2026", CalendarPermission::kSettingsAddress},
    {"Open Login Items\u2026", GeneralSettingsModel::kLoginItemsSettingsURL},
    {"Open Desktop && Dock Settings\u2026", SystemTiling::kSettingsURL},
};

struct SystemSettingsButtons : ::testing::Test {
    SystemSettingsButtons() {
        test::offscreenApp();
        sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
        sim.processes.systemVersion = 26;
        // Every pane's reason to show: no Accessibility, both other permissions refused, the login
        // item waiting for approval, and the system's tiling on (its keys unset read as on).
        sim.accessibilityTrust.setTrusted(false);
        services.get<AccessibilityMonitor>().refresh();
        sim.desktop.permissions.screenRecording = false;
        services.get<ScreenRecordingPermission>().request();
        sim.desktop.calendar.authorization = platform::Calendar::denied;
        services.get<CalendarPermission>().refresh();
        sim.serviceManagement.statuses["mainApp"] = platform::ServiceStatus::requiresApproval;
    }

    // The titles of the buttons a user sees on the General and Windows pages and on the guide's
    // Screen Recording page.
    std::vector<std::string> shownButtons() {
        std::vector<std::string> titles;
        auto collect = [&](QWidget& w) {
            w.show();
            QApplication::processEvents();
            sim.loop.runPending();
            for (auto* b : w.findChildren<QAbstractButton*>())
                if (b->isVisibleTo(&w)) titles.push_back(b->text().toStdString());
        };
        GeneralSettings general(services);
        collect(general);
        WindowSettings windows(services);
        collect(windows);
        OnboardingWindowController guide;
        guide.show();
        guide.window()->guide().goTo(OnboardingGuide::Page::screenRecording);
        collect(*guide.window());
        guide.close();
        return titles;
    }

    test::SimPlatform sim;
    test::TestServices services{sim.platform};
};

TEST_F(SystemSettingsButtons, EachShowsOnlyWhereTheSystemHasItsPane) {
    const auto withPanes = shownButtons();
    sim.workspace.schemesWithoutHandler = {kPaneScheme};
    const auto withoutPanes = shownButtons();
    for (const auto& button : kPaneButtons) {
        SCOPED_TRACE(button.title);
        EXPECT_NE(std::find(withPanes.begin(), withPanes.end(), button.title), withPanes.end());
        EXPECT_EQ(std::find(withoutPanes.begin(), withoutPanes.end(), button.title), withoutPanes.end());
    }
    // The guide's own Screen Recording button is one of them too.
    EXPECT_EQ(std::count(withPanes.begin(), withPanes.end(), "Open Screen Recording Settings\u2026"), 2);
}

TEST(SystemSettingsPanes, ThisSystemHasNone) {
    sim::SimProcesses processes;
    sim::SimBundle bundle;
    sim::VirtualMainLoop loop;
    sim::SimNotifications notifications(loop);
    host::HostWorkspace workspace(processes, bundle, notifications, loop);
    for (const auto& button : kPaneButtons) {
        EXPECT_FALSE(workspace.canOpenURL(button.address)) << button.title;
        EXPECT_FALSE(workspace.openURL(button.address)) << button.title;
    }
    EXPECT_TRUE(workspace.canOpenURL("https://quillmoor.com/support"));
}

// Without the window manager's domain the system tiles nothing: no switch reads on, and the page
// shows neither the notes nor the button. With the domain, unset keys still read as on.
TEST(SystemTilingDomain, TheWindowsPageWithoutIt) {
    test::offscreenApp();
    host::HostDefaults hostDefaults("/nonexistent");
    EXPECT_FALSE(hostDefaults.hasDomain(SystemTiling::kDomain));
    EXPECT_TRUE(hostDefaults.hasDomain("com.quillmoor.pierwick"));

    for (bool hasDomain : {true, false}) {
        SCOPED_TRACE(hasDomain ? "with the domain" : "without it");
        test::SimPlatform s;
        if (!hasDomain) s.defaults.absentDomains = {SystemTiling::kDomain};
        test::TestServices run{s.platform};
        s.accessibilityTrust.setTrusted(true);
        run.get<AccessibilityMonitor>().refresh();
        auto& tiling = run.get<SystemTiling>();
        EXPECT_EQ(tiling.sides.get(), hasDomain);
        EXPECT_EQ(tiling.top.get(), hasDomain);
        EXPECT_EQ(tiling.optionDrag.get(), hasDomain);

        WindowSettings page(run);
        page.show();
        s.loop.runPending();
        int notes = 0, buttons = 0;
        for (auto* label : page.findChildren<QLabel*>())
            if (label->text().contains("Desktop & Dock") && label->isVisibleTo(&page)) ++notes;
        for (auto* b : page.findChildren<QAbstractButton*>())
            if (b->text().contains("Desktop") && b->isVisibleTo(&page)) ++buttons;
        EXPECT_EQ(notes, hasDomain ? 3 : 0);
        EXPECT_EQ(buttons, hasDomain ? 1 : 0);
    }
}

} // namespace
