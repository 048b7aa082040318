// The General and Menu Bar pages on the offscreen platform: what their controls show after the system
// refused a change, chosen tiles and swatches as assistive technology sees them, captions, texts with
// "&", the permissions' reasons, the icon picker, the group lists' rows and drops, and the page's
// crash hint, error section and restore alert.

#include "menubar/MenuBarScene.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/AccentPicker.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/settings/AppIconPicker.h"
#include "Pierwick/settings/GeneralSettings.h"
#include "Pierwick/settings/MenuBarGroupList.h"
#include "Pierwick/settings/MenuBarRow.h"
#include "Pierwick/settings/MenuBarSettings.h"
#include "Pierwick/settings/PermissionsSection.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/AppAccentTint.h"
#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "support/DarkPalette.h"
#include "support/OffscreenApp.h"
#include "support/TestServices.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <QTest>

#include <gtest/gtest.h>

using namespace pierwick;
using Group = MenuBarVisibility::Group;

namespace {

bool chosenForAssistiveTechnology(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->state().checked;
}

// Answers the next modal alert with the button titled `title`.
void answerNextAlert(const QString& title) {
    QTimer::singleShot(0, [title] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (auto* button : box->buttons())
            if (button->text() == title) button->click();
    });
}

struct GeneralPage : ::testing::Test {
    GeneralPage() {
        test::offscreenApp();
        sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
    }
    std::unique_ptr<GeneralSettings> open() {
        auto page = std::make_unique<GeneralSettings>(services);
        page->show();
        sim.loop.runPending();
        return page;
    }
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
};

TEST_F(GeneralPage, StartupTogglesShowWhatTheSystemHoldsAfterARefusal) {
    sim.serviceManagement.registerErrors["mainApp"] = "refused";
    sim.serviceManagement.registerErrors["agent"] = "refused";
    auto opened = open();
    GeneralSettings& page = *opened;
    auto* opens = test::childWithText<QCheckBox>(page, "Open at login");
    ASSERT_TRUE(opens);
    opens->click();
    EXPECT_EQ(sim.sound.beeps, 1);
    EXPECT_FALSE(opens->isChecked());
    sim.serviceManagement.registerErrors.clear();
    opens->click();
    EXPECT_TRUE(opens->isChecked());
    auto* reopens = test::childWithText<QCheckBox>(page, "Reopen if it stops unexpectedly");
    ASSERT_TRUE(reopens);
    sim.serviceManagement.registerErrors["agent"] = "refused";
    reopens->click();
    EXPECT_FALSE(reopens->isChecked());
}

TEST_F(GeneralPage, ChosenTilesAndSwatchesAreTold) {
    auto opened = open();
    GeneralSettings& page = *opened;
    auto tiles = page.findChildren<PresenceTile*>();
    ASSERT_EQ(tiles.size(), 3);
    for (auto* tile : tiles)
        EXPECT_EQ(chosenForAssistiveTechnology(tile), tile->choice() == page.model().currentPresence());
    tiles[2]->click(); // Dock only
    sim.loop.runPending();
    EXPECT_TRUE(chosenForAssistiveTechnology(tiles[2]));
    EXPECT_FALSE(chosenForAssistiveTechnology(tiles[0]));
    EXPECT_FALSE(chosenForAssistiveTechnology(tiles[1]));
    tiles[2]->click(); // the chosen one again stays chosen
    sim.loop.runPending();
    EXPECT_TRUE(tiles[2]->isChosen());

    auto swatches = page.findChildren<AccentSwatch*>();
    ASSERT_EQ(swatches.size(), 9);
    swatches[3]->click();
    for (auto* swatch : swatches)
        EXPECT_EQ(chosenForAssistiveTechnology(swatch), swatch == swatches[3]);
    swatches[3]->click();
    EXPECT_TRUE(chosenForAssistiveTechnology(swatches[3]));
}

TEST_F(GeneralPage, TheTintRecoloursEveryPageAtOnceAndSystemTakesItAway) {
    QWidget window;
    auto opened = open();
    opened->setParent(&window);
    AppAccentTint tint(window, services.get<Accent>());
    const QColor platform = QApplication::palette().color(QPalette::Highlight);
    services.get<Accent>().setChoice(AccentChoice::green);
    const QColor green = opened->palette().color(QPalette::Highlight);
    EXPECT_EQ(green, QColor::fromRgb(static_cast<QRgb>(*Accents::color(AccentChoice::green))));
    // Down to the controls inside the sections' panels.
    for (auto* control : opened->findChildren<QAbstractButton*>())
        EXPECT_EQ(control->palette().color(QPalette::Highlight), green) << control->metaObject()->className();
    services.get<Accent>().setChoice(AccentChoice::system);
    EXPECT_EQ(opened->palette().color(QPalette::Highlight), platform);
}

TEST_F(GeneralPage, TheIconPickerFollowsAnIconAppliedElsewhere) {
    auto opened = open();
    GeneralSettings& page = *opened;
    auto tiles = page.findChildren<AppIconTile*>();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_TRUE(tiles[0]->isChosen()); // Razo
    // As the settings-changed handler does after "pierwick set appIcon frame".
    services.appDefaults().set("appIcon", platform::Value("frame"));
    services.get<AppIcon>().apply(services.get<AppIcon>().current());
    for (auto* tile : tiles)
        EXPECT_EQ(tile->isChosen(), tile->option() == AppIconOption::frame);
    EXPECT_TRUE(chosenForAssistiveTechnology(tiles[2]));
}

// Every settings change applies the icon again (the settings-changed handler does): the tiles are
// drawn again and their pictures read again only when the choice or the window's look changed.
TEST_F(GeneralPage, TheIconTilesAreRedrawnOnlyWhenTheChoiceOrTheLookChanges) {
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } count;
    auto opened = open();
    auto tiles = opened->findChildren<AppIconTile*>();
    ASSERT_EQ(tiles.size(), 4);
    for (auto* tile : tiles)
        tile->installEventFilter(&count);
    auto settle = [&] {
        sim.loop.runPending();
        QApplication::processEvents();
        return std::exchange(count.paints, 0);
    };
    settle();
    const qint64 picture = tiles[1]->picture().cacheKey();
    ASSERT_FALSE(tiles[1]->picture().isNull());
    AppIcon& icons = services.get<AppIcon>();

    icons.apply(icons.current());
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(tiles[1]->picture().cacheKey(), picture);

    services.appDefaults().set("appIcon", platform::Value("crest"));
    icons.apply(icons.current());
    EXPECT_GT(settle(), 0);
    EXPECT_EQ(tiles[1]->picture().cacheKey(), picture); // the same look: the same pictures

    QPalette dark = opened->palette();
    dark.setColor(QPalette::Window, Qt::black);
    opened->setPalette(dark);
    EXPECT_GT(settle(), 0);
    EXPECT_NE(tiles[1]->picture().cacheKey(), picture);
}

TEST_F(GeneralPage, CaptionsAreABodyStepSmallerWithoutFontWarningsAndDimWhenDisabled) {
    static int fontWarnings = 0;
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.contains(QStringLiteral("QFont"))) ++fontWarnings;
    });
    const QFont body = QApplication::font();
    QFont pixels = body;
    pixels.setPixelSize(20);
    QApplication::setFont(pixels);
    Caption caption(QStringLiteral("Explains"), Qt::blue);
    QApplication::setFont(body);
    qInstallMessageHandler(previous);
    EXPECT_EQ(fontWarnings, 0);
    EXPECT_EQ(caption.font().pixelSize(), 17);
    EXPECT_LT(caption.palette().color(QPalette::Disabled, QPalette::WindowText).alphaF(),
              caption.palette().color(QPalette::Active, QPalette::WindowText).alphaF());
}

TEST_F(GeneralPage, PermissionButtonsShowAmpersandsAndAnOpenReasonSurvivesAStatusChange) {
    sim.processes.systemVersion = 27;
    sim.accessibilityTrust.setTrusted(false);
    services.get<AccessibilityMonitor>().refresh();
    auto opened = open();
    GeneralSettings& page = *opened;
    // "&&" is how a button shows one "&" rather than a mnemonic mark.
    EXPECT_TRUE(test::childWithText<QPushButton>(
        page, QStringLiteral("Open System && App Protection Override Settings\u2026")));

    auto* section = page.findChild<PermissionsSection*>();
    ASSERT_TRUE(section);
    PermissionLabel& screen = section->label(1);
    screen.infoButton().click();
    ASSERT_TRUE(screen.isShowingReason());
    services.get<ScreenRecordingPermission>().statusProperty().set(
        ScreenRecordingPermission::Status::granted);
    sim.loop.runPending();
    EXPECT_TRUE(screen.isShowingReason());
    EXPECT_TRUE(test::childWithText<QLabel>(*section, QStringLiteral("Granted")));
}

TEST_F(GeneralPage, GrantedValuesLineUpWhateverTheNameBesideThem) {
    sim.processes.systemVersion = 27; // the longest name: "System & App Protection Override"
    sim.accessibilityTrust.setTrusted(true);
    services.get<AccessibilityMonitor>().refresh();
    auto opened = open();
    opened->resize(520, 900);
    services.get<ScreenRecordingPermission>().statusProperty().set(
        ScreenRecordingPermission::Status::granted);
    sim.loop.runPending();
    QApplication::processEvents();
    std::vector<int> starts;
    for (auto* label : opened->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Granted") && label->isVisibleTo(opened.get()))
            starts.push_back(label->mapTo(opened.get(), QPoint(0, 0)).x());
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], starts[1]);
}

TEST_F(GeneralPage, TheCopyButtonKeepsTheFocusWhenTheHelpIsBuiltAgain) {
    sim.processes.systemVersion = 27;
    sim.accessibilityTrust.setTrusted(false);
    services.get<AccessibilityMonitor>().refresh();
    auto opened = open();
    GeneralSettings& page = *opened;
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto* copy = page.findChild<QPushButton*>(QStringLiteral("copyResetCommand"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->font(), Caption::captionFont());
    copy->setFocus();
    copy->click(); // "Copy" turns "Copied": the help is built again
    sim.loop.runPending();
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("copyResetCommand"));
    EXPECT_NE(QApplication::focusWidget(), copy);
}

struct MenuBarPage : ::testing::Test, test::MenuBarScene {
    MenuBarPage() {
        test::offscreenApp();
        sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
    }
    Services app{sim.platform};
    std::unique_ptr<MenuBarSettings> page;

    void open() {
        app.preferences().menuBarHiderEnabled.set(true);
        page = std::make_unique<MenuBarSettings>(app, *services);
        page->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            sim.loop.runPending();
            QApplication::processEvents();
        }
    }
    MenuBarGroupList* list(const char* title) {
        return page->findChild<MenuBarGroupList*>(QStringLiteral("group-") + QString::fromUtf8(title));
    }
    std::vector<std::string> names(const char* title) {
        std::vector<std::string> out;
        for (auto* row : list(title)->listedRows())
            out.push_back(row->item().name);
        return out;
    }
    // Shown: Zulu, Éclair, apple, Eagle (left to right); Hidden: Hide.
    void scene() {
        grantBoth();
        for (auto name : {"Zulu", "\u00c9clair", "apple", "Eagle", "Hide"})
            launchApp(std::string("com.example.") + name, name);
        track({{"com.example.Zulu", true},
               {"com.example.\u00c9clair", true},
               {"com.example.apple", true},
               {"com.example.Eagle", true},
               {"com.example.Hide", true}});
        positions({{"status:com.example.Zulu::I", 5},
                   {"status:com.example.\u00c9clair::I", 4},
                   {"status:com.example.apple::I", 3},
                   {"status:com.example.Eagle::I", 2},
                   {"status:com.example.Hide::I", 1}});
        make().setHiddenApps({"com.example.Hide"});
    }
};

TEST_F(MenuBarPage, ListsSortByNameInTheUsersOrderAndKeepTheirRowsWhileADragHovers) {
    scene();
    open();
    EXPECT_EQ(names("Shown"), (std::vector<std::string>{"apple", "Eagle", "\u00c9clair", "Zulu"}));
    // The refresh button sits in the Shown header.
    auto* refresh = list("Shown")->findChild<QWidget*>("refresh");
    ASSERT_TRUE(refresh);
    EXPECT_LT(refresh->mapTo(list("Shown"), QPoint()).y(),
              list("Shown")->listedRows().front()->mapTo(list("Shown"), QPoint()).y());
    // Rows show their apps' icons, and so does the picture dragged.
    MenuBarRow* eagle = list("Shown")->listedRows()[1];
    EXPECT_FALSE(eagle->icon().isNull());
    EXPECT_GT(eagle->dragImage().width(), 20);

    // A drag entering a row marks it; the rows stay the same widgets, so the drop right after lands.
    const auto before = list("Shown")->listedRows();
    page->model().setSortByName(false);
    settle();
    auto rows = list("Shown")->listedRows();
    MenuBarRow* target = rows[0];
    page->model().hoverRow(target->item().key, true);
    settle();
    EXPECT_TRUE(target->isDropTarget());
    EXPECT_EQ(list("Shown")->listedRows(), rows);
    EXPECT_TRUE(target->drop(std::string("status:com.example.Zulu::I")));
    settle();
    EXPECT_EQ(*defaults.stringArrayForKey("menuBar.order"),
              (std::vector<std::string>{"status:com.example.Hide::I", services->layout.toggleKey(),
                                        "status:com.example.\u00c9clair::I", "status:com.example.apple::I",
                                        "status:com.example.Eagle::I", "status:com.example.Zulu::I"}));
    for (auto* row : before)
        EXPECT_TRUE(list("Shown")->findChildren<MenuBarRow*>().contains(row));
}

// A changed order moves the rows with the list spring on the main loop: midway a moved row stands
// between its old and new place, an added row is half faded in; at the end all stand where the
// layout puts them and stay there.
TEST_F(MenuBarPage, TheListsMoveToANewOrderWithTheSpring) {
    scene();
    open();
    page->model().setSortByName(false);
    settle();
    sim.loop.advance(1); // the re-sort has moved the rows
    settle();
    MenuBarGroupList* shown = list("Shown");
    ASSERT_EQ(names("Shown"), (std::vector<std::string>{"Eagle", "apple", "\u00c9clair", "Zulu"}));
    auto rows = shown->listedRows();
    MenuBarRow* zulu = rows[3];
    MenuBarRow* eagle = rows[0];
    const int zuluBefore = zulu->y(), eagleBefore = eagle->y();

    // Zulu dropped on Eagle's row goes directly above it.
    ASSERT_TRUE(eagle->drop(std::string("status:com.example.Zulu::I")));
    settle();
    ASSERT_EQ(names("Shown"), (std::vector<std::string>{"Zulu", "Eagle", "apple", "\u00c9clair"}));
    EXPECT_TRUE(shown->isMoving());
    sim.loop.advance(0.1);
    EXPECT_LT(zulu->y(), zuluBefore);
    EXPECT_GT(zulu->y(), eagleBefore);
    EXPECT_GT(eagle->y(), eagleBefore);
    EXPECT_LT(eagle->y(), zuluBefore);
    sim.loop.advance(1);
    settle();
    EXPECT_FALSE(shown->isMoving());
    EXPECT_EQ(zulu->y(), eagleBefore);
    EXPECT_LT(zulu->y(), eagle->y());
    const int zuluAfter = zulu->y(), eagleAfter = eagle->y();
    sim.loop.advance(1);
    settle();
    EXPECT_EQ(zulu->y(), zuluAfter);
    EXPECT_EQ(eagle->y(), eagleAfter);

    // Moved to another group: the row there is new and fades in, the one it leaves fades out where it
    // stood, and Shown closes the gap.
    QPointer<MenuBarRow> left = zulu;
    services->visibility.move(zulu->item(), Group::overflow);
    settle();
    ASSERT_EQ(names("Overflow"), std::vector<std::string>{"Zulu"});
    EXPECT_EQ(names("Shown"), (std::vector<std::string>{"Eagle", "apple", "\u00c9clair"}));
    MenuBarRow* arrived = list("Overflow")->listedRows()[0];
    sim.loop.advance(0.1);
    auto opacity = [](QWidget* w) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        return fade ? fade->opacity() : -1;
    };
    EXPECT_GT(opacity(arrived), 0);
    EXPECT_LT(opacity(arrived), 1);
    ASSERT_TRUE(left);
    EXPECT_GT(opacity(left), 0);
    EXPECT_LT(opacity(left), 1);
    EXPECT_EQ(left->y(), zuluAfter);
    EXPECT_LT(eagle->y(), eagleAfter);
    EXPECT_GT(eagle->y(), zuluAfter);
    sim.loop.advance(1);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(arrived->graphicsEffect(), nullptr);
    EXPECT_FALSE(left);
    EXPECT_EQ(eagle->y(), zuluAfter);
}

// A drag's target highlight eases in over the row or end zone and out again when the drag leaves.
TEST_F(MenuBarPage, TheDropHighlightEasesInAndOut) {
    scene();
    open();
    MenuBarRow* row = list("Shown")->listedRows()[0];
    QWidget* end = list("Shown")->findChild<QWidget*>("endZone");
    ASSERT_TRUE(end);
    auto amounts = [&] {
        return std::pair(row->highlightAmount(), end->property("highlightAmount").toDouble());
    };
    page->model().hoverRow(row->item().key, true);
    page->model().hoverEnd(Group::shown, true);
    settle();
    EXPECT_EQ(amounts(), std::pair(0.0, 0.0));
    sim.loop.advance(0.06);
    for (double amount : {amounts().first, amounts().second}) {
        EXPECT_GT(amount, 0.3);
        EXPECT_LT(amount, 1);
    }
    sim.loop.advance(0.1);
    EXPECT_EQ(amounts(), std::pair(1.0, 1.0));
    sim.loop.advance(1);
    EXPECT_EQ(amounts(), std::pair(1.0, 1.0));
    page->model().hoverRow(row->item().key, false);
    page->model().hoverEnd(Group::shown, false);
    settle();
    sim.loop.advance(0.06);
    EXPECT_GT(amounts().first, 0);
    EXPECT_LT(amounts().first, 0.7);
    sim.loop.advance(0.1);
    EXPECT_EQ(amounts(), std::pair(0.0, 0.0));
}

// A row added to a section grows the whole section with the spring: the sections below glide down
// with it rather than jumping, and end where the layout puts them.
TEST_F(MenuBarPage, ASectionGrowsWithTheSpringAndTheSectionsBelowFollow) {
    scene();
    open();
    sim.loop.advance(1); // the rows that came in have faded in
    settle();
    MenuBarGroupList* overflow = list("Overflow");
    const int before = overflow->y();
    services->visibility.move(list("Hidden")->listedRows()[0]->item(), Group::shown);
    settle();
    ASSERT_EQ(names("Shown").size(), 5u);
    EXPECT_EQ(overflow->y(), before); // nothing moves before the first frame
    sim.loop.advance(0.1);
    settle();
    const int midway = overflow->y();
    sim.loop.advance(1);
    settle();
    const int after = overflow->y();
    EXPECT_GT(after, before + list("Shown")->listedRows()[0]->height());
    EXPECT_GT(midway, before);
    EXPECT_LT(midway, after);
    // The end zone ends below the last row, inside its panel, and everything stays put.
    QWidget* end = list("Shown")->findChild<QWidget*>("endZone");
    EXPECT_GT(end->y(), list("Shown")->listedRows().back()->geometry().bottom());
    EXPECT_LE(end->geometry().bottom(), end->parentWidget()->height());
    sim.loop.advance(1);
    settle();
    EXPECT_EQ(overflow->y(), after);
}

// Behind the drop target a tinted panel reaches 6 points past the row on both sides, from the row's
// top to its bottom; the panel's rounded edge leaves the rest of the section as it was.
TEST_F(MenuBarPage, TheDropPanelReachesPastTheRowAtItsFullHeight) {
    scene();
    open();
    MenuBarGroupList* shown = list("Shown");
    MenuBarRow* row = shown->listedRows()[1];
    page->model().hoverRow(row->item().key, true);
    settle();
    sim.loop.advance(1);
    QApplication::processEvents();
    const QImage picture = shown->grab().toImage();
    const QRect at(row->mapTo(shown, QPoint()), row->size());
    const QColor base = row->palette().color(QPalette::Base);
    const QColor accent = row->palette().color(QPalette::Highlight);
    auto tinted = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        auto near = [](int got, int under, int over) { return std::abs(got - (under * 9 + over) / 10) <= 2; };
        return near(c.red(), base.red(), accent.red()) && near(c.green(), base.green(), accent.green()) &&
               near(c.blue(), base.blue(), accent.blue());
    };
    // Along the middle, and (clear of the rounded corners) along the top and bottom lines.
    for (auto [y, reach] : {std::pair{at.top() + 1, 3}, {at.center().y(), 5}, {at.bottom() - 1, 3}}) {
        SCOPED_TRACE(y - at.top());
        for (int x : {at.left() - reach, at.left() - 1, at.right() + 1, at.right() + reach})
            EXPECT_TRUE(tinted(x, y)) << x - at.left();
        for (int x : {at.left() - 8, at.right() + 8})
            EXPECT_EQ(picture.pixelColor(x, y), base) << x - at.left();
    }
    EXPECT_EQ(picture.pixelColor(at.left() - 4, at.top() - 2), base);
    EXPECT_EQ(picture.pixelColor(at.left() - 4, at.bottom() + 2), base);
}

// The lists' symbols and greys are those of the palette in force: after a switch to dark, the dark
// one's.
TEST_F(MenuBarPage, TheListsSymbolsAndGreysFollowALightDarkSwitch) {
    const QPalette light = QApplication::palette();
    scene();
    open();
    page->model().setSortByName(false);
    settle();
    MenuBarRow* row = list("Shown")->listedRows()[0];
    auto* handle = row->findChild<QLabel*>("dragHandle");
    ASSERT_TRUE(handle && handle->isVisibleTo(page.get()));
    auto* endText = test::childWithText<QLabel>(*list("Shown"), "Drop here for the left end");
    ASSERT_TRUE(endText);
    // The handle in the palette's tertiary grey, the row menu's symbol in its text colour, the end
    // zone's text in its secondary grey.
    auto drawnIn = [&](const QPalette& p) {
        QColor tertiary = p.color(QPalette::WindowText);
        tertiary.setAlphaF(0.35f);
        const auto menuSymbol = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
        return handle->pixmap().toImage() == SystemSymbol::pixmap(QStringLiteral("line.3.horizontal"), 14,
                                                                  tertiary, handle->devicePixelRatioF())
                                                 .toImage() &&
               menuSymbol(row->menuButton().icon()) ==
                   menuSymbol(SystemSymbol::icon(QStringLiteral("ellipsis.circle"), p)) &&
               endText->palette().color(QPalette::WindowText) == Caption::secondary(p);
    };
    EXPECT_TRUE(drawnIn(light));
    const test::DarkSwitch dark;
    QApplication::processEvents();
    EXPECT_TRUE(drawnIn(QApplication::palette()));
}

TEST_F(MenuBarPage, CrashHintErrorSectionAndTheRestoreAlert) {
    scene();
    open();
    auto* hint = page->findChild<QWidget*>("crashHint");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisibleTo(page.get()));
    test::childWithText<QPushButton>(*page, "Reopen Automatically")->click();
    EXPECT_EQ(sim.serviceManagement.statuses["agent"], platform::ServiceStatus::enabled);

    services->visibility.lastError.set(std::string("macOS didn't take the new order."));
    settle();
    auto* error = page->findChild<Caption*>("lastError");
    EXPECT_TRUE(error->isVisibleTo(page.get()));
    EXPECT_EQ(error->text(), "macOS didn't take the new order.");

    auto* restore = test::childWithText<QPushButton>(*page, QStringLiteral("Restore\u2026"));
    answerNextAlert("Cancel");
    restore->click();
    EXPECT_EQ(services->visibility.hiddenApps(), std::set<std::string>{"com.example.Hide"});
    answerNextAlert("Restore");
    restore->click();
    settle();
    EXPECT_TRUE(services->visibility.hiddenApps().empty());
    EXPECT_EQ(allowed("com.example.Hide"), true);
    EXPECT_FALSE(error->isVisibleTo(page.get())); // the restore's success cleared the old message
}

} // namespace
