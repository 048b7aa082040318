// The menus and the first-run guide's window as Qt widgets, on the offscreen platform.

#include "MenusFixture.h"

#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/menus/OnboardingWindowController.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Platform/Host/QtStatusBar.h"
#include "support/OffscreenApp.h"

#include <QMenu>

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace pierwick;
using Page = OnboardingGuide::Page;

namespace {

struct MenuWidgetsTest : ::testing::Test {
    MenuWidgetsTest() { test::offscreenApp(); }
    test::MenusFixture f;

    OnboardingWindowController::Context context() {
        return {{f.preferences(), f.accessibility(), f.screenRecording(), f.updater(), f.sim.workspace,
                 f.sim.processes},
                f.services->get<Accent>(),
                f.sim.loop,
                f.sim.bundle};
    }
    static void pressReturn(QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
};

// The status bar's renderer of this OS with the app's menu: every row as the menus' table has it,
// and one menu for the item's life that follows changes while it is open.
TEST_F(MenuWidgetsTest, TheStatusMenuShowsEveryRowAndFollowsChangesWhileOpen) {
    f.sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
    f.setTrusted(false);
    f.announceUpdate("2.0 & Co");
    f.framework->canCheck.set(false);
    f.preferences().modifierDragEnabled.set(false);
    host::QtStatusBar bar([&](const std::string& symbol) {
        return SystemSymbol::icon(QString::fromStdString(symbol), QApplication::palette());
    });
    auto item = bar.addItem("item");
    int quits = 0;
    MenuContent content(MenuItems({f.preferences(), f.accessibility(), f.updater(), [] {}, [&] { ++quits; }}),
                        f.sim.loop, [&](const auto& items) { bar.setMenu(item, MenuContent::entries(items)); });
    QMenu* menu = bar.menu(item);
    ASSERT_NE(menu, nullptr);
    auto rows = menu->actions();
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[0]->text(), "Update to Pierwick 2.0 && Co…"); // no mnemonic from the feed
    EXPECT_FALSE(rows[0]->icon().isNull());
    EXPECT_TRUE(rows[1]->isSeparator());
    EXPECT_FALSE(rows[2]->icon().isNull());
    EXPECT_FALSE(rows[3]->isEnabled()); // the explanation line
    for (int toggle = 5; toggle <= 9; ++toggle) EXPECT_TRUE(rows[toggle]->isCheckable()) << toggle;
    EXPECT_TRUE(rows[5]->isChecked());
    EXPECT_FALSE(rows[7]->isChecked()); // "Modifier Drag", off: a check box without its mark
    EXPECT_FALSE(rows[11]->isCheckable());
    EXPECT_EQ(rows[11]->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_FALSE(rows[12]->isEnabled()); // no check can start
    EXPECT_EQ(rows[14]->shortcut(), QKeySequence("Ctrl+Q"));

    // Open, the menu follows a change in place: the same menu, the same rows, the new state.
    menu->popup(QPoint(40, 40));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    rows[5]->trigger();
    EXPECT_FALSE(f.preferences().previewsEnabled.get());
    f.preferences().snappingEnabled.set(false);
    f.sim.loop.runPending();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions(), rows);
    EXPECT_FALSE(rows[5]->isChecked());
    EXPECT_FALSE(rows[6]->isChecked());
    // Rows that come and go change the open menu too.
    f.setTrusted(true);
    f.sim.loop.runPending();
    EXPECT_EQ(bar.menu(item), menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().size(), 12);

    // A key equivalent pressed in the open menu chooses its row.
    QKeyEvent quit(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    QApplication::sendEvent(menu, &quit);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(menu->isVisible());
}

// The welcome page in the chosen accent from its first frame, and in a new one as soon as it is chosen.
TEST_F(MenuWidgetsTest, TheGuideIsDrawnInTheAccentFromTheFirstFrameAndFollowsItAtOnce) {
    Accent& accent = f.services->get<Accent>();
    accent.setChoice(AccentChoice::pink);
    const QColor pink = QColor::fromRgb(static_cast<QRgb>(*Accents::color(AccentChoice::pink)));
    OnboardingWindowController controller(context());
    controller.show();
    OnboardingView& view = *controller.window();
    ASSERT_NE(view.defaultButton(), nullptr);
    EXPECT_TRUE(view.defaultButton()->styleSheet().contains(pink.name())) << view.defaultButton()->styleSheet().toStdString();
    QImage frame = view.grab().toImage();
    auto count = [&frame](const QColor& c) {
        int n = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) n += frame.pixelColor(x, y) == c;
        return n;
    };
    EXPECT_GT(count(pink), 100); // the button, the current page's dot and the rows' symbols

    accent.setChoice(AccentChoice::green);
    const QColor green = QColor::fromRgb(static_cast<QRgb>(*Accents::color(AccentChoice::green)));
    EXPECT_TRUE(view.defaultButton()->styleSheet().contains(green.name())); // no turn of the loop needed
    QApplication::processEvents(); // Qt lays the new rows out
    frame = view.grab().toImage();
    EXPECT_GT(count(green), 100);
    EXPECT_EQ(count(pink), 0);
    controller.close();
}

TEST_F(MenuWidgetsTest, GuideWindowWalksByReturnAndComesBackUnchanged) {
    OnboardingWindowController controller(context());
    int closes = 0;
    controller.onClose = [&] { ++closes; };
    controller.show();
    OnboardingView* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(520, 540));
    EXPECT_EQ(window->windowTitle(), "Welcome to Pierwick");

    for (const char* expected : {"Get Started", "Continue", "Continue"}) {
        ASSERT_TRUE(window->defaultButton());
        EXPECT_EQ(window->defaultButton()->text(), expected);
        pressReturn(window);
        f.sim.loop.runPending();
    }
    EXPECT_EQ(window->guide().page(), Page::updates);
    EXPECT_TRUE(window->isAnimating());

    // Asked again while open: the same window, on the same page.
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->guide().page(), Page::updates);

    EXPECT_EQ(window->defaultButton()->text(), "Done");
    pressReturn(window);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(f.preferences().hasCompletedOnboarding.get());
}

TEST_F(MenuWidgetsTest, ClosingTheGuideWindowOnAnyPageCompletesItAndStopsEverything) {
    for (int target = 0; target < 4; ++target) {
        SCOPED_TRACE(target);
        f.preferences().hasCompletedOnboarding.set(false);
        OnboardingWindowController controller(context());
        int closes = 0;
        controller.onClose = [&] { ++closes; };
        controller.show();
        QPointer<OnboardingView> window = controller.window();
        for (int i = 0; i < target; ++i) pressReturn(window);
        f.sim.loop.runPending();

        window->close(); // the close button
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(controller.window(), nullptr);
        EXPECT_EQ(f.sim.defaults.value("com.quillmoor.pierwick", "hasCompletedOnboarding"),
                  std::optional(platform::Value(true)));
        EXPECT_EQ(f.accessibility().watchers(), 0);
        EXPECT_EQ(f.screenRecording().watchers(), 0);
        if (window) {
            EXPECT_FALSE(window->isAnimating());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());

        // A later showing starts again on the welcome page.
        controller.show();
        EXPECT_EQ(controller.window()->guide().page(), Page::welcome);
        controller.close();
        EXPECT_EQ(closes, 2);
    }
}

} // namespace
