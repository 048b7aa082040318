// The menus and the first-run guide's window as Qt widgets, on the offscreen platform.

#include "MenusFixture.h"

#include "Pierwick/menus/OnboardingWindowController.h"
#include "Pierwick/menus/StatusMenu.h"
#include "support/OffscreenApp.h"
#include "Pierwick/ui/Accent.h"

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
                f.sim.loop};
    }
    static void pressReturn(QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
};

TEST_F(MenuWidgetsTest, ContextMenuShowsTheStateWhenBuiltWithTitlesAsPlainText) {
    f.setTrusted(false);
    f.announceUpdate("2.0 & Co");
    f.framework->canCheck.set(false);
    MenuItems items({f.preferences(), f.accessibility(), f.updater(), [] {}, [] {}});
    auto menu = StatusMenu::makeMenu(items);
    auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 15);
    EXPECT_EQ(actions[0]->text(), "Update to Pierwick 2.0 && Co…"); // no mnemonic from the feed
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[3]->isEnabled()); // the explanation line
    EXPECT_TRUE(actions[5]->isChecked());
    EXPECT_FALSE(actions[12]->isEnabled()); // no check can start
    EXPECT_EQ(actions[11]->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(actions[14]->shortcut(), QKeySequence("Ctrl+Q"));

    // The built menu does not follow; the next one does.
    actions[5]->trigger();
    EXPECT_FALSE(f.preferences().previewsEnabled.get());
    f.setTrusted(true);
    f.sim.loop.runPending();
    EXPECT_EQ(menu->actions().size(), 15);
    auto next = StatusMenu::makeMenu(items);
    EXPECT_EQ(next->actions().size(), 12);
    EXPECT_FALSE(next->actions()[2]->isChecked());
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
