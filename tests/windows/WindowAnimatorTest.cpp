/*
 * Drives WindowAnimator against the scene's simulated desktop and checks where the window is after
 * a given time. Time passes only as a test advances the loop, which lets it look at a window
 * halfway through an animation. The accessibility journal records the writes, so the tests can
 * also count them and check their order.
 */
#include "SnapScene.h"

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/windows/WindowAnimator.h"

#include <algorithm>

namespace pierwick::test {
namespace {
using platform::AXAttribute;
using platform::axName;

using platform::TopLeftRect;

struct WindowAnimatorTest : SnapScene {
    WindowAnimator& animator = services.get<WindowAnimator>();
    const TopLeftRect start{200, 200, 600, 400};
    const TopLeftRect end{8, 33, 708, 859};
    int writes(AXAttribute attribute) {
        return static_cast<int>(std::count_if(
            desktop.accessibility.journal.begin(), desktop.accessibility.journal.end(),
            [&](const std::string& line) { return line.find(axName(attribute)) != std::string::npos; }));
    }
};

TEST_F(WindowAnimatorTest, EasesOutAndEndsExactlyOnTheTarget) {
    // The curve is a cubic ease-out: 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_DOUBLE_EQ(WindowAnimator::eased(0.5), 0.875);
    animator.animate(element(window), start, end, 0.22);
    loop.advance(0.11);
    // Seven eighths of the way (give or take a frame) after half the time.
    const double covered = (start.x - frame(window).x) / (start.x - end.x);
    // From x = 200 to x = 8 is 192, so seven eighths puts the window near x = 32; the tolerance of
    // 0.03 is about 6 units.
    EXPECT_NEAR(covered, 0.875, 0.03);
    loop.advance(0.2);
    EXPECT_EQ(frame(window), end);
    EXPECT_FALSE(animator.isAnimating(window));
    EXPECT_EQ(desktop.screens.runningDisplayLinks(), 0u);
    // About 26 steps at 120 Hz, each a position and a size, then the final three writes.
    EXPECT_NEAR(writes(AXAttribute::position), 26 + 2, 2);
}

TEST_F(WindowAnimatorTest, ANewerAnimationCancelsTheRunningOneWithoutItsEndFrame) {
    animator.animate(element(window), start, end, 0.22);
    loop.advance(0.1);
    const TopLeftRect halfway = frame(window);
    const TopLeftRect other{700, 100, 500, 500};
    // Cleared so that the search below sees only what is written after the replacement. The new
    // path runs from about x = 39 up to 700 and never passes 8, so an x=8 could only come from the
    // cancelled animation.
    desktop.accessibility.journal.clear();
    animator.animate(element(window), halfway, other, 0.22);
    EXPECT_EQ(animator.running(), 1u);
    loop.advance(0.5);
    EXPECT_EQ(frame(window), other);
    for (const auto& line : desktop.accessibility.journal)
        EXPECT_EQ(line.find("x=8 "), std::string::npos) << line;
    EXPECT_EQ(animator.running(), 0u);
}

TEST_F(WindowAnimatorTest, DropsFramesWhileAWriteIsInFlight) {
    animator.animate(element(window), start, end, 0.22);
    writeQueue().hold();
    // Counted after animate, so that whatever it queued itself is left out. The 0.05 s that follow
    // are about six refreshes at 120 Hz, yet they may add just one write.
    const int queued = writeQueue().queued;
    loop.advance(0.05); // several refreshes, one write outstanding
    EXPECT_EQ(writeQueue().queued, queued + 1);
    writeQueue().release();
    loop.runPending();
    loop.advance(1.0 / 120);
    // The next step jumps to the eased position of now.
    const double t = loop.nowMonotonic() / 0.22;
    EXPECT_NEAR(frame(window).x, start.x + (end.x - start.x) * WindowAnimator::eased(t), 1.0);
}

TEST_F(WindowAnimatorTest, WithoutADisplayLinkOrAtAZeroDurationTheWindowJumps) {
    desktop.screens.withoutDisplayLink.insert(desktop.screens.list.front().displayID);
    animator.animate(element(window), start, end, 0.22);
    // No time is advanced here: without a display link the target has to be reached by pending
    // work alone.
    loop.runPending();
    EXPECT_EQ(frame(window), end);

    desktop.screens.withoutDisplayLink.clear();
    desktop.accessibility.journal.clear();
    animator.animate(element(window), end, start, 0);
    loop.advance(0.02);
    EXPECT_EQ(frame(window), start);
    EXPECT_EQ(writes(AXAttribute::position), 2); // only the final frame's position, size, position
}

TEST_F(WindowAnimatorTest, TheDisplayLinkComesFromTheScreenOfTheEndFrame) {
    const auto second = desktop.screens.add({1440, 0, 1920, 1080});
    // Both animations start on the first screen. The first ends at x = 1600, inside the second
    // screen's 1440 to 3360; the other ends at 5000, on no screen at all.
    animator.animate(element(window), start, {1600, 100, 500, 500}, 0.22);
    animator.animate(element(addWindow({10, 40, 300, 300})), start, {5000, 5000, 100, 100}, 0.22);
    ASSERT_EQ(desktop.screens.displayLinksMade.size(), 2u);
    EXPECT_EQ(desktop.screens.displayLinksMade[0], second);
    EXPECT_EQ(desktop.screens.displayLinksMade[1], desktop.screens.list.front().displayID); // the main screen
}

TEST_F(WindowAnimatorTest, EnhancedUserInterfaceIsOffDuringTheAnimationAndRestoredAfter) {
    auto app = desktop.accessibility.createApplication(pid);
    desktop.accessibility.makeSettable(app, AXAttribute::enhancedUserInterface);
    desktop.accessibility.setAttribute(app, AXAttribute::enhancedUserInterface, platform::Value(true));
    animator.animate(element(window), start, end, 0.22);
    EXPECT_EQ(AXUIElement(desktop.accessibility, app).boolean(AXAttribute::enhancedUserInterface), false);
    loop.advance(0.5);
    EXPECT_EQ(AXUIElement(desktop.accessibility, app).boolean(AXAttribute::enhancedUserInterface), true);
    const auto& j = desktop.accessibility.journal;
    // Restoring the attribute has to be the very last write; earlier, the final frame would be set
    // with it on again.
    EXPECT_NE(j.back().find(axName(AXAttribute::enhancedUserInterface)),
              std::string::npos); // after the final frame

    // Off or unreadable: never written.
    desktop.accessibility.journal.clear();
    // The attribute still holds true from the first half, but now it can't be read, so the
    // animator has no value to put back and must leave it alone.
    desktop.accessibility.failRead(app, AXAttribute::enhancedUserInterface,
                                   platform::AXError::cannotComplete);
    animator.animate(element(window), end, start, 0.22);
    loop.advance(0.5);
    EXPECT_EQ(writes(AXAttribute::enhancedUserInterface), 0);
}

} // namespace
} // namespace pierwick::test
