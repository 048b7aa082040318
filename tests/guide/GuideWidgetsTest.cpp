// The first-run guide's window as Qt widgets, on the offscreen platform.

#include "support/SharedModelsFixture.h"

#include "Pierwick/guide/OnboardingWindowController.h"
#include "Pierwick/ui/Accent.h"
#include "support/OffscreenApp.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace pierwick;
using Page = OnboardingGuide::Page;

namespace {

// Runs the real window controller over the shared simulated models, so a test can act on the
// window and then read the effect in preferences, watcher counts and stored defaults.
struct GuideWidgetsTest : ::testing::Test {
    GuideWidgetsTest() { test::offscreenApp(); }
    test::SharedModelsFixture f;

    // The accent comes from the same services the tests change it through, which is how a choice
    // made in a test reaches the open window.
    OnboardingWindowController::Context context() {
        return {.guide = {.preferences = f.preferences(),
                          .accessibility = f.accessibility(),
                          .screenRecording = f.screenRecording(),
                          .updater = f.updater(),
                          .workspace = f.sim.workspace,
                          .processes = f.sim.processes},
                .accent = f.services->get<Accent>(),
                .loop = f.sim.loop,
                .bundle = f.sim.bundle};
    }
    static void pressReturn(QWidget* w) {
        // The event goes straight to the widget and is handled before sendEvent returns, so no
        // focus is needed and the result can be checked on the next line.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
};

// The welcome page in the chosen accent from its first frame, and in a new one as soon as it is chosen.
TEST_F(GuideWidgetsTest, TheGuideIsDrawnInTheAccentFromTheFirstFrameAndFollowsItAtOnce) {
    Accent& accent = f.services->get<Accent>();
    // Chosen before the controller exists, so a window that started in a default colour and
    // corrected itself later would fail the first checks.
    accent.setChoice(AccentChoice::pink);
    const QColor pink = QColor::fromRgb(static_cast<QRgb>(*Accents::color(AccentChoice::pink)));
    OnboardingWindowController controller(context());
    controller.show();
    OnboardingView& view = *controller.window();
    ASSERT_NE(view.defaultButton(), nullptr);
    EXPECT_TRUE(view.defaultButton()->styleSheet().contains(pink.name()))
        << view.defaultButton()->styleSheet().toStdString();
    QImage frame = view.grab().toImage();
    // Counts exact matches only, so blended edge pixels are left out. The picture is captured by
    // reference, and the same lambda therefore counts the second frame once it is assigned.
    auto count = [&frame](const QColor& c) {
        int n = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                n += frame.pixelColor(x, y) == c;
        return n;
    };
    EXPECT_GT(count(pink), 100); // the button, the current page's dot and the rows' symbols

    accent.setChoice(AccentChoice::green);
    const QColor green = QColor::fromRgb(static_cast<QRgb>(*Accents::color(AccentChoice::green)));
    EXPECT_TRUE(view.defaultButton()->styleSheet().contains(green.name())); // no turn of the loop needed
    QApplication::processEvents();                                          // Qt lays the new rows out
    frame = view.grab().toImage();
    EXPECT_GT(count(green), 100);
    // Not one pink pixel may remain, which catches any part of the page that kept the old accent.
    EXPECT_EQ(count(pink), 0);
    controller.close();
}

TEST_F(GuideWidgetsTest, GuideWindowWalksByReturnAndComesBackUnchanged) {
    OnboardingWindowController controller(context());
    int closes = 0;
    controller.onClose = [&] { ++closes; };
    controller.show();
    OnboardingView* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(520, 540));
    EXPECT_EQ(window->windowTitle(), "Welcome to Pierwick");

    // Three presses cross the first three pages and stop on the fourth, whose button is "Done".
    for (const char* expected : {"Get Started", "Continue", "Continue"}) {
        ASSERT_TRUE(window->defaultButton());
        EXPECT_EQ(window->defaultButton()->text(), expected);
        pressReturn(window);
        f.sim.loop.runPending();
    }
    EXPECT_EQ(window->guide().page(), Page::updates);
    // The page change is still animating here, and the "Done" press below doesn't wait for it.
    EXPECT_TRUE(window->isAnimating());

    // Asked again while open: the same window, on the same page.
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->guide().page(), Page::updates);

    EXPECT_EQ(window->defaultButton()->text(), "Done");
    // "Done" makes the controller drop its window at once, so the raw window pointer must not be
    // used after this press.
    pressReturn(window);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(f.preferences().hasCompletedOnboarding.get());
}

TEST_F(GuideWidgetsTest, ClosingTheGuideWindowOnAnyPageCompletesItAndStopsEverything) {
    // The target is the number of Return presses: 0 stays on the welcome page and 3 reaches the
    // updates page, one press short of "Done".
    for (int target = 0; target < 4; ++target) {
        SCOPED_TRACE(target);
        // Reset on each pass, so the stored true checked below can only come from this pass's
        // close.
        f.preferences().hasCompletedOnboarding.set(false);
        OnboardingWindowController controller(context());
        int closes = 0;
        controller.onClose = [&] { ++closes; };
        controller.show();
        // A QPointer turns null when the window is destroyed, which lets the test look at the
        // window after the close without touching freed memory.
        QPointer<OnboardingView> window = controller.window();
        for (int i = 0; i < target; ++i)
            pressReturn(window);
        f.sim.loop.runPending();

        window->close(); // the close button
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(controller.window(), nullptr);
        EXPECT_EQ(f.sim.defaults.value("com.quillmoor.pierwick", "hasCompletedOnboarding"),
                  std::optional(platform::Value(true)));
        EXPECT_EQ(f.accessibility().watchers(), 0);
        EXPECT_EQ(f.screenRecording().watchers(), 0);
        // The controller has let go of the window by now, but the widget may still exist until its
        // deferred deletion. If it does, its animation must have stopped.
        if (window) {
            EXPECT_FALSE(window->isAnimating());
        }
        // No Qt event loop runs in this test, so deferred deletions are delivered by hand before
        // the pointer is expected to be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());

        // A later showing starts again on the welcome page.
        controller.show();
        EXPECT_EQ(controller.window()->guide().page(), Page::welcome);
        controller.close();
        // The counter belongs to this pass: one close for the first window and one for the second.
        EXPECT_EQ(closes, 2);
    }
}

} // namespace
