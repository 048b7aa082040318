// The Menu Bar page's sections as support, folder access and the hider switch change, offscreen.

#include "menubar/MenuBarScene.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/MenuBarSettings.h"
#include "Pierwick/ui/Caption.h"
#include "support/OffscreenApp.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pierwick;
using Container = MenuBarAccess::Container;

namespace {

// Builds the Menu Bar settings page on a simulated system and checks which of its sections a user
// would see. Each test puts the simulated version, container preferences or folder grants in
// place, then calls open(), which makes the services and the page from that state. Later changes
// go through the same services or through app, which runs on the same simulated platform, and the
// loop must run before the page is read again. What is visible is judged by exact text in shows()
// and by the three group widgets in listsShown().
struct MenuBarSettingsPage : ::testing::Test, test::MenuBarScene {
    MenuBarSettingsPage() { test::offscreenApp(); }
    Services app{sim.platform};
    // Declared last, so it is destroyed before app and before the services held by the base.
    std::unique_ptr<MenuBarSettings> page;

    void open() {
        page.reset(); // before the services it uses go
        make();
        page = std::make_unique<MenuBarSettings>(app, *services);
        page->show();
        sim.loop.runPending();
    }
    // Looks for an exact match among labels, then among buttons, check boxes included. Visibility
    // is taken relative to the page, so text that exists in a hidden section does not count.
    bool shows(const QString& text) const {
        for (auto* label : page->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(page.get())) return true;
        for (auto* button : page->findChildren<QAbstractButton*>())
            if (button->text() == text && button->isVisibleTo(page.get())) return true;
        return false;
    }
    // True needs all three groups present and visible; a single missing or hidden one gives false.
    bool listsShown() const {
        for (auto name : {"group-Shown", "group-Overflow", "group-Hidden"}) {
            auto* list = page->findChild<QWidget*>(QString::fromUtf8(name));
            if (!list || !list->isVisibleTo(page.get())) return false;
        }
        return true;
    }
    // The version 26 case expects this text and SectionsFollowTheHiderAndTheGrants expects its
    // absence, so a change of wording on the page fails the first instead of letting the second
    // pass unnoticed.
    const QString notice =
        QString::fromUtf8("Menu bar hiding needs macOS 27, where macOS manages menu bar items "
                          "itself. It isn\u2019t available on this version.");
    const QString grantBothText = QStringLiteral("Grant both to arrange the menu bar.");
};

TEST_F(MenuBarSettingsPage, UnsupportedShowsWhyAndKeepsTheAccessRowsDisabled) {
    const struct {
        int version;
        bool functionsFound;
        QString notice;
    } cases[] = {{26, true, notice},
                 {27, false, QString::fromUtf8("Menu bar hiding isn\u2019t available on this system.")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        sim.processes.systemVersion = c.version;
        sim.containerPreferences.found = c.functionsFound;
        open();
        EXPECT_TRUE(shows(c.notice));
        auto* toggle = page->findChild<QCheckBox*>();
        ASSERT_TRUE(toggle);
        EXPECT_FALSE(toggle->isEnabled());
        // The rows stay, but the folder picker has nothing to grant here.
        for (auto* button : page->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Grant Access\u2026")) {
                EXPECT_TRUE(button->isVisibleTo(page.get()));
                EXPECT_FALSE(button->isEnabled());
            }
        EXPECT_FALSE(shows(QStringLiteral("Restore\u2026")));
    }
}

TEST_F(MenuBarSettingsPage, AFailedRestoreShowsWhileTheHiderIsOff) {
    grantBoth();
    track({{"com.a", true}});
    open();
    services->visibility.setHiddenApps({"com.a"});
    services->visibility.applySwitches(); // Pierwick switches it off
    // macOS drops the entries after the write: the restore fails and says so.
    sim.containerPreferences.afterSet = [&](auto&, auto&, auto&) {
        sim.containerPreferences.afterSet = nullptr;
        storeTracked({});
    };
    // A true result does not mean that the restore worked: here the failure is in lastError once
    // the loop has run.
    ASSERT_TRUE(services->visibility.restoreAll());
    sim.loop.runPending();
    ASSERT_TRUE(services->visibility.lastError.get());
    EXPECT_TRUE(shows(QString::fromStdString(*services->visibility.lastError.get())));
    EXPECT_FALSE(listsShown());
}

// Takes one open page through its states without rebuilding it, so each change has to reach
// widgets that already exist.
TEST_F(MenuBarSettingsPage, SectionsFollowTheHiderAndTheGrants) {
    grant(Container::controlCenter);
    open();
    EXPECT_FALSE(shows(notice));
    EXPECT_TRUE(shows(QStringLiteral("Granted")));
    EXPECT_TRUE(shows(QStringLiteral("Grant Access\u2026")));
    EXPECT_FALSE(shows(grantBothText)); // hider off: no notice, no lists
    EXPECT_FALSE(listsShown());

    app.preferences().menuBarHiderEnabled.set(true);
    sim.loop.runPending();
    EXPECT_TRUE(shows(grantBothText));
    EXPECT_FALSE(listsShown());
    EXPECT_FALSE(shows(QStringLiteral("Restore\u2026")));

    grant(Container::menuBar);
    services->access.url(Container::menuBar);
    sim.loop.runPending();
    EXPECT_FALSE(shows(grantBothText));
    EXPECT_FALSE(shows(QStringLiteral("Grant Access\u2026")));
    EXPECT_TRUE(listsShown());
    // No app was tracked or hidden in this test, so the Hidden group is empty and shows its
    // placeholder.
    EXPECT_TRUE(shows(QStringLiteral("Nothing here. Drop an app to move it to Hidden.")));

    // With the hider off the restore stays while supported and manageable.
    app.preferences().menuBarHiderEnabled.set(false);
    sim.loop.runPending();
    EXPECT_FALSE(listsShown());
    EXPECT_TRUE(shows(QStringLiteral("Restore\u2026")));
}

} // namespace
