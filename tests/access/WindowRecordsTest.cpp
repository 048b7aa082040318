/*
 * Checks how window records are built and how the capture list behind them is fetched. The
 * Accessibility tree gives the first records; merging adds capture handles to these and appends
 * windows that the capture list alone knows. Whole title lists are compared, so order counts as
 * much as membership. The cache tests cover the fetch itself: when it may start, how it is shared
 * and what a failure leaves behind.
 */
#include "WindowScene.h"

#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowInfo.h"

#include <gtest/gtest.h>

using namespace pierwick;
using namespace pierwick::platform;
using pierwick::test::WindowScene;

namespace {

std::vector<std::string> titles(const std::vector<WindowInfo>& records) {
    std::vector<std::string> out;
    for (auto& r : records)
        out.push_back(r.title);
    return out;
}

struct Records : WindowScene {
    // Asks the capture service directly, past the cache. The result stays null if no answer comes
    // within the second.
    std::shared_ptr<const ShareableContent> fetchContent() {
        std::shared_ptr<const ShareableContent> got;
        desktop.screenCapture.getShareableContent(true, false, [&](auto c, std::string) { got = c; });
        loop.advance(1);
        return got;
    }
};

TEST_F(Records, AccessibilityWindowsOfTheScene) {
    // The window on another Space is not in the tree; the minimised one is, with its flag.
    auto records = WindowInfo::axWindows(platform, pid);
    ASSERT_EQ(titles(records), (std::vector<std::string>{"Front", "Minimised"}));
    EXPECT_EQ(records[0].id, front);
    EXPECT_EQ(records[0].frame, (TopLeftRect{100, 80, 1000, 600}));
    EXPECT_FALSE(records[0].isMinimized);
    EXPECT_TRUE(records[1].isMinimized);
    // isOnScreen is true even for the minimised window; the merge with the capture list is what
    // corrects it.
    for (auto& r : records)
        EXPECT_TRUE(r.isOnScreen && r.element && !r.captureWindow);
}

TEST_F(Records, AccessibilityWindowsLeftOut) {
    auto& ax = desktop.accessibility;
    addWindow(pid, "Palette", {10, 10, 200, 200},
              [](sim::SimWindow& w) { w.subrole = AXSubrole::floatingWindow; });
    addWindow(pid, "Dialog", {10, 10, 200, 200}, [](sim::SimWindow& w) { w.subrole = AXSubrole::dialog; });
    addWindow(pid, "Off screen", {-500, 10, 500, 200});   // ends where the screen starts
    addWindow(pid, "One point in", {-499, 10, 500, 200}); // overlaps by one point
    // Window number 0 or an unreadable size costs a window its record. An unreadable title or
    // minimised flag, set up further down, merely falls back to empty and false.
    ax.setWindowNumber(element(addWindow(pid, "Numberless", {10, 10, 200, 200})), 0);
    ax.failRead(element(addWindow(pid, "No size", {10, 10, 200, 200})), AXAttribute::size,
                AXError::cannotComplete);
    auto untitled = addWindow(pid, "x", {10, 10, 200, 200});
    ax.setAttribute(element(untitled), AXAttribute::title, Value(7));
    ax.failRead(element(untitled), AXAttribute::minimized, AXError::cannotComplete);
    auto records = WindowInfo::axWindows(platform, pid);
    // The window added last is frontmost, so the titles run against the order of adding. The empty
    // one belongs to the window whose title is not a string.
    EXPECT_EQ(titles(records),
              (std::vector<std::string>{"", "One point in", "Dialog", "Front", "Minimised"}));
    EXPECT_FALSE(records[0].isMinimized);
}

TEST_F(Records, SlowApplicationIsAskedWithHalfASecondTimeOut) {
    desktop.accessibility.setResponseDelay(pid, 2);
    EXPECT_TRUE(WindowInfo::axWindows(platform, pid).empty());
    // The answer would take 2 seconds. A total of 0.5 means a single time-out; waiting out a
    // second one would make it 1.
    EXPECT_DOUBLE_EQ(desktop.accessibility.blockedSeconds, 0.5);
}

TEST_F(Records, MergeWithTheCaptureList) {
    int other = addApp("Other");
    addWindow(other, "Someone else's", {0, 30, 800, 600});
    struct Case {
        const char* title;
        TopLeftRect frame;
        int layer;
        std::vector<std::uint64_t> spaces; // empty: the shown Space
        bool added;
    };
    // The smallest size accepted is 120 x 80, both included, so 119 and 79.5 fall out. An empty
    // title, layer 3 and a place beyond the screens also keep a window out, while hidden Spaces do
    // not.
    const Case cases[] = {
        {"Exact minimum", {0, 30, 120, 80}, 0, {}, true},
        {"Too narrow", {0, 30, 119, 80}, 0, {}, false},
        {"Too low", {0, 30, 120, 79.5}, 0, {}, false},
        {"", {0, 30, 400, 300}, 0, {}, false},
        {"Panel layer", {0, 30, 400, 300}, 3, {}, false},
        {"Beyond the screens", {3000, 30, 400, 300}, 0, {}, false},
        {"Hidden Spaces only", {0, 30, 400, 300}, 0, {7, 8}, true},
        {"Shown and hidden Space", {0, 30, 400, 300}, 0, {1, 8}, true}, // on screen: shown on Space 1
    };
    for (const Case& c : cases)
        addWindow(pid, c.title, c.frame, [&](sim::SimWindow& w) {
            w.layer = c.layer;
            if (!c.spaces.empty()) w.spaces = c.spaces;
            // Kept out of the tree, so that a record can come from the capture list alone.
            w.inAccessibility = false;
        });
    auto content = fetchContent();
    auto records = WindowInfo::merge(platform, WindowInfo::axWindows(platform, pid), content, pid);

    // The Accessibility records keep the first two places. Inserting at index 2 each time reverses
    // the cases: Shown and hidden Space, Hidden Spaces only, Exact minimum, and then Elsewhere.
    std::vector<std::string> expected{"Front", "Minimised"};
    for (const Case& c : cases) // the capture list runs front to back: the last added comes first
        if (c.added) expected.insert(expected.begin() + 2, c.title);
    expected.push_back("Elsewhere"); // off screen, and its only Space is not shown
    EXPECT_EQ(titles(records), expected);

    // The Accessibility records gain their capture handle and on-screen state, nothing else.
    EXPECT_TRUE(records[0].isOnScreen);
    EXPECT_FALSE(records[1].isOnScreen);
    EXPECT_TRUE(records[1].isMinimized);
    EXPECT_EQ(records[1].captureWindow->windowID, minimised);
    const WindowInfo& hidden = records.back();
    EXPECT_FALSE(hidden.isOnScreen || hidden.isMinimized || hidden.element);
    EXPECT_EQ(hidden.captureWindow->windowID, elsewhere);
}

TEST_F(Records, MergeKeepsOffScreenWindowsOnAShownOrUnknownSpaceOut) {
    // Off screen (minimised) on the shown Space and unknown to the Accessibility tree: not added.
    addWindow(pid, "Tucked away", {0, 30, 400, 300}, [](sim::SimWindow& w) {
        w.minimized = true;
        w.inAccessibility = false;
    });
    auto content = fetchContent();
    auto records = WindowInfo::merge(platform, WindowInfo::axWindows(platform, pid), content, pid);
    EXPECT_EQ(titles(records), (std::vector<std::string>{"Front", "Minimised", "Elsewhere"}));
    // The same content is merged again. Elsewhere is off screen and was let in because its Space
    // is known not to be shown; once the query fails that is unknown, so it is left out.
    desktop.windowServer.spaceQueriesFail = true;
    records = WindowInfo::merge(platform, WindowInfo::axWindows(platform, pid), content, pid);
    EXPECT_EQ(titles(records), (std::vector<std::string>{"Front", "Minimised"}));
}

TEST_F(Records, MergeWithoutContentChangesNothing) {
    auto records = WindowInfo::merge(platform, WindowInfo::axWindows(platform, pid), nullptr, pid);
    EXPECT_EQ(titles(records), (std::vector<std::string>{"Front", "Minimised"}));
    for (auto& r : records)
        EXPECT_TRUE(r.isOnScreen && !r.captureWindow);
}

struct Cache : WindowScene {
    ShareableContentCache& cache = services.get<ShareableContentCache>();
    void requested() { services.appDefaults().set(ScreenRecordingPermission::kHasRequestedKey, Value(true)); }
};

TEST_F(Cache, ConcurrentLoadsShareOneFetch) {
    desktop.screenCapture.contentDelay = 0.3;
    int finished = 0;
    auto first = cache.load();
    loop.advance(0.1);
    auto second = cache.load();
    // Without this, two empty results would pass as equal in the next check.
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    first->whenFinished([&] { ++finished; });
    second->whenFinished([&] { ++finished; });
    loop.advance(0.5);
    EXPECT_EQ(desktop.screenCapture.contentRequests, 1);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(cache.inFlight());
    ASSERT_TRUE(cache.content());
    // The fetch began at 0 and took 0.3. The clock now stands at 0.1 + 0.5 = 0.6, which makes the
    // age 0.6 - 0.3 = 0.3.
    EXPECT_DOUBLE_EQ(cache.fetchedAt(), 0.3);
    EXPECT_DOUBLE_EQ(cache.age(), 0.3);
}

TEST_F(Cache, FailedFetchKeepsTheEarlierList) {
    cache.load();
    loop.advance(1);
    auto earlier = cache.content();
    double at = cache.fetchedAt();
    desktop.screenCapture.contentError = "gone";
    auto fetch = cache.load();
    loop.advance(1);
    // A failure ends the fetch too. The old list keeps its old time, so its age goes on growing
    // from the last success.
    EXPECT_TRUE(fetch->isFinished());
    EXPECT_EQ(cache.content(), earlier);
    EXPECT_EQ(cache.fetchedAt(), at);
    EXPECT_FALSE(cache.inFlight());
}

TEST_F(Cache, NothingIsFetchedBeforeThePermissionWasEverAskedFor) {
    desktop.permissions.screenRecording = false;
    EXPECT_FALSE(cache.load());
    EXPECT_EQ(desktop.screenCapture.contentRequests, 0);
    // The flag is enough to let a fetch start, although the permission itself is still refused.
    requested();
    auto fetch = cache.load();
    ASSERT_TRUE(fetch);
    loop.advance(1);
    EXPECT_EQ(desktop.screenCapture.contentRequests, 1);
    EXPECT_FALSE(cache.content()); // refused: still nothing
}

} // namespace
