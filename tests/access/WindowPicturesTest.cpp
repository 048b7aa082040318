/*
 * Follows a window record to its thumbnail and, separately, to the front of the desktop. The
 * thumbnailer works out a pixel size from the frame, the tile width and the screen scale, captures
 * through the record's capture handle, and falls back on pictures cached by process and window
 * number. Its answers are collected after the loop has been advanced. The focus tests gather
 * workspace activations and Accessibility writes in one journal and compare the order of the
 * steps.
 */
#include "WindowScene.h"

#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowFocus.h"
#include "Pierwick/access/WindowThumbnailer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pierwick;
using namespace pierwick::platform;
using pierwick::test::WindowScene;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The width is limited to the tile, the height follows in proportion, and both are multiplied by
// the scale: 1000 x 600 at width 220 becomes 220 x 132, and at scale 2 that is 440 x 264.
TEST(PictureSize, FromFrameTileWidthAndScale) {
    using P = WindowThumbnailer::PixelSize;
    struct Case {
        double frameWidth, frameHeight, width, scale;
        std::optional<P> size;
    };
    // Width -50 leaves nothing of either side, so both are raised to 1. A width of nan sets no
    // limit and the window keeps its own size: 1000 x 600 times 2.
    const Case cases[] = {
        {1000, 600, 220, 2, P{440, 264}}, // scaled down to the tile
        {200, 150, 220, 2, P{400, 300}},  // narrower than the tile: own size, never enlarged
        {3, 100, 220, 1, P{3, 100}},         {100, 0.4, 220, 1, P{100, 1}}, // raised to one pixel
        {1000, 600, -50, 2, P{1, 1}},        {1000, 600, nan, 2, P{2000, 1200}},
        {1000, 0, 220, 2, std::nullopt},                                       // empty frame
        {nan, 600, 220, 2, std::nullopt},    {inf, 600, 220, 2, std::nullopt}, // never turned into an integer
        {1000, 600, 220, inf, std::nullopt}, {1e12, 600, 1e12, 2, std::nullopt}, // beyond any pixel count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frameWidth << "x" << c.frameHeight << " w=" << c.width << " s=" << c.scale);
        EXPECT_EQ(WindowThumbnailer::pictureSize(c.frameWidth, c.frameHeight, c.width, c.scale), c.size);
    }
}

struct Pictures : WindowScene {
    WindowThumbnailer& thumbnailer = services.get<WindowThumbnailer>();
    // The content has to be loaded before the merge, since merging gives a record its capture
    // handle. The tests index the result by its order: 0 is Front, 1 Minimised, 2 Elsewhere.
    std::vector<WindowInfo> records() {
        auto& cache = services.get<ShareableContentCache>();
        cache.load();
        loop.advance(1);
        return WindowInfo::merge(platform, WindowInfo::axWindows(platform, pid), cache.content(), pid);
    }
    WindowThumbnailer::PictureRef picture(const WindowInfo& r, double width = 220) {
        WindowThumbnailer::PictureRef got;
        // A null picture is a valid answer, so a separate flag shows that the callback ran at all.
        bool answered = false;
        thumbnailer.image(r, width, [&](auto p) {
            got = p;
            answered = true;
        });
        loop.advance(1);
        EXPECT_TRUE(answered);
        return got;
    }
};

TEST_F(Pictures, CapturedAtTheTileSizeOnTheMainScreensScale) {
    auto list = records();
    auto p = picture(list[0]);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 440);
    EXPECT_EQ(p->height, 264);
    const auto& config = desktop.screenCapture.captures.back();
    EXPECT_FALSE(config.showsCursor);
    EXPECT_TRUE(config.ignoreShadowsSingleWindow);
    desktop.screens.hasMainScreen = false; // scale 2 without a main screen
    // The screen in the list now has scale 1; using it would give a width of 220 instead of 440.
    desktop.screens.list[0].backingScaleFactor = 1;
    EXPECT_EQ(picture(list[0])->width, 440);
}

// Takes away one condition for capturing after another: a capture that works, a window that is not
// minimised, a frame with an area, a capture handle. The picture from the first successful capture
// must come back each time.
TEST_F(Pictures, CachedPictureStandsInWhenNoCaptureIsPossible) {
    auto list = records();
    WindowInfo front = list[0], minimisedRecord = list[1];
    EXPECT_FALSE(picture(minimisedRecord)); // minimised, nothing cached: no capture, no picture
    auto first = picture(front);
    ASSERT_TRUE(first);
    // captureError stays set to the end, so the returned picture cannot tell a failed capture from
    // one that was not attempted. The count does.
    size_t captures = desktop.screenCapture.captures.size();

    desktop.screenCapture.captureError = "failed";
    EXPECT_EQ(picture(front), first);
    front.isMinimized = true;
    EXPECT_EQ(picture(front), first);
    front.isMinimized = false;
    front.captureWindow->frame.height = 0;
    EXPECT_EQ(picture(front), first);
    front.captureWindow.reset();
    EXPECT_EQ(picture(front), first);
    EXPECT_EQ(desktop.screenCapture.captures.size(), captures + 1); // only the failed attempt reached capture
}

TEST_F(Pictures, CacheIsKeptPerProcessAndDroppedWhenTheApplicationQuits) {
    auto list = records();
    ASSERT_TRUE(picture(list[0]));
    ASSERT_TRUE(picture(list[2])); // the window on another Space
    WindowInfo reused = list[0];
    // The cache goes by process as well as window number. With no capture handle the cache is the
    // one possible source, so a picture here would be another application's.
    reused.pid = addApp("Reuser"); // same window number, another process
    reused.captureWindow.reset();
    EXPECT_FALSE(picture(reused));

    // Eviction goes by window number. One with nothing cached is passed over, and the entry that
    // is not named stays.
    thumbnailer.evict({list[2].id, 424242});
    EXPECT_FALSE(thumbnailer.cached(pid, list[2].id));
    EXPECT_TRUE(thumbnailer.cached(pid, list[0].id));
    // The notice of the quit arrives through the loop and drops what is left for that process,
    // here the picture of list[0].
    workspace.quit(pid);
    loop.runPending();
    EXPECT_EQ(thumbnailer.cacheSize(), 0u);
}

// Many pictures asked for at once are drawn one per loop turn, so other work keeps its turn.
TEST_F(Pictures, ManyPicturesAreDrawnOnePerLoopTurn) {
    const WindowInfo front = records()[0];
    int answered = 0;
    for (int i = 0; i < 50; ++i)
        thumbnailer.image(front, 220, [&](auto p) { answered += p != nullptr; });
    int drawnBeforeOtherWork = -1;
    // Posted after all fifty requests, yet it must run after a single drawing, as the others wait
    // for later turns. Drawing everything in one turn would give 50 here.
    loop.post([&] { drawnBeforeOtherWork = desktop.screenCapture.picturesDrawn; });
    loop.runPending();
    EXPECT_EQ(drawnBeforeOtherWork, 1);
    loop.advance(1);
    EXPECT_EQ(desktop.screenCapture.picturesDrawn, 50);
    EXPECT_EQ(answered, 50);
}

using Journal = sim::SimAccessibility; // the journal's lines

struct Focus : WindowScene {
    // Passes everything to the simulated workspace and notes activations in the Accessibility journal,
    // so the order of both shows in one list.
    struct Recording : platform::Workspace {
        sim::SimWorkspace& inner;
        // Has to be set before the first activate(), which writes through it; the Focus
        // constructor does so.
        std::vector<std::string>* journal = nullptr;
        explicit Recording(sim::SimWorkspace& w) : inner(w) {}
        bool activate(int pid, bool all) override {
            // Noted before the call is passed on, so an activation that fails is listed as well.
            journal->push_back("activate " + std::to_string(pid));
            return inner.activate(pid, all);
        }
        std::vector<RunningApplication> runningApplications() override { return inner.runningApplications(); }
        std::optional<RunningApplication> application(int pid) override { return inner.application(pid); }
        std::optional<RunningApplication> frontmostApplication() override {
            return inner.frontmostApplication();
        }
        bool hide(int pid) override { return inner.hide(pid); }
        bool unhide(int pid) override { return inner.unhide(pid); }
        bool terminate(int pid) override { return inner.terminate(pid); }
        bool forceTerminate(int pid) override { return inner.forceTerminate(pid); }
        bool openApplication(const std::string& path, bool a) override {
            return inner.openApplication(path, a);
        }
        bool openURL(const std::string& url) override { return inner.openURL(url); }
        bool canOpenURL(const std::string& url) override { return inner.canOpenURL(url); }
        void activateFileViewerSelecting(const std::string& path) override {
            inner.activateFileViewerSelecting(path);
        }
        // The id is the inner workspace's own, so removeObserver() has to hand it back there.
        ObserverId observe(Notice n, std::function<void(const RunningApplication&)> h) override {
            return inner.observe(n, std::move(h));
        }
        void removeObserver(ObserverId id) override { inner.removeObserver(id); }
        ActivationPolicy activationPolicy() override { return inner.activationPolicy(); }
        bool setActivationPolicy(ActivationPolicy p) override { return inner.setActivationPolicy(p); }
        void setApplicationIconImage(const std::string& path) override {
            inner.setApplicationIconImage(path);
        }
        void activateSelf() override { inner.activateSelf(); }
        std::optional<std::string> bundleIdentifier(const std::string& path) override {
            return inner.bundleIdentifier(path);
        }
        std::optional<std::string> applicationPath(const std::string& id) override {
            return inner.applicationPath(id);
        }
        std::shared_ptr<const platform::Picture> applicationIcon(int pid) override {
            return inner.applicationIcon(pid);
        }
        std::shared_ptr<const platform::Picture> iconForFile(const std::string& path) override {
            return inner.iconForFile(path);
        }
    } recording{workspace};
    Focus() { recording.journal = &desktop.accessibility.journal; }
    std::vector<std::string> focus(const WindowInfo& r) {
        // Drops the lines of earlier calls, so the result holds the steps of this one focus alone.
        desktop.accessibility.journal.clear();
        WindowFocus::focus(desktop.accessibility, recording, r);
        return desktop.accessibility.journal;
    }
};

TEST_F(Focus, MinimisedWindowIsRestoredThenItsApplicationActivatedThenRaised) {
    auto list = WindowInfo::axWindows(platform, pid);
    const std::string app = "app " + std::to_string(pid), w = "window " + std::to_string(minimised);
    EXPECT_EQ(focus(list[1]),
              (std::vector<std::string>{
                  Journal::written(w, AXAttribute::minimized, "false"), "activate " + std::to_string(pid),
                  Journal::written(app, AXAttribute::frontmost, "true"),
                  Journal::written(w, AXAttribute::main, "true"), Journal::performed(w, AXAction::raise),
                  Journal::written(app, AXAttribute::focusedWindow, "<element>")}));
    // The journal shows the calls, these checks their effect: the window is restored and first in
    // its application's order, and the application is active.
    EXPECT_FALSE(desktop.windowServer.window(minimised)->minimized);
    EXPECT_EQ(desktop.windowServer.windows(pid).front()->number, minimised);
    EXPECT_TRUE(desktop.app(pid)->active);
}

TEST_F(Focus, RecordWithoutElementOnlyActivatesItsApplication) {
    WindowInfo r;
    r.id = elsewhere;
    r.pid = pid;
    // Without an element there is nothing to restore the window through, so no write of the
    // minimised flag may appear despite this.
    r.isMinimized = true;
    EXPECT_EQ(focus(r), (std::vector<std::string>{
                            "activate " + std::to_string(pid),
                            Journal::written("app " + std::to_string(pid), AXAttribute::frontmost, "true")}));
}

TEST_F(Focus, GoneProcessSkipsActivationAndTheWritesFail) {
    // Read while the process still runs, so that the record holds an element that outlives its
    // application.
    auto list = WindowInfo::axWindows(platform, pid);
    desktop.terminateApp(pid);
    const std::string w = "window " + std::to_string(front);
    const std::string app = "app " + std::to_string(pid);
    // Neither the activation nor the frontmost write is listed, as both are skipped for a process
    // that is gone. The steps on the window are still tried, and each is journalled as refused.
    EXPECT_EQ(focus(list[0]),
              (std::vector<std::string>{Journal::written(w, AXAttribute::main, "true") + " refused",
                                        Journal::performed(w, AXAction::raise) + " refused",
                                        Journal::written(app, AXAttribute::focusedWindow, "<element>") +
                                            " refused"}));
}

} // namespace
