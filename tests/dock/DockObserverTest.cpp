/*
 * Drives a DockObserver against a simulated desktop and compares the hover reports, menu count and
 * attachment it yields with what the simulated Dock was made to do. The scene queues input or a
 * Dock change, then advances the virtual loop, and the observer's callbacks record into the scene.
 * Nothing waits for real time: advance(0) delivers what is due now, and a larger value lets the
 * delay before reattaching pass. Checks therefore have to follow an advance, which hover, launch
 * and relaunchDock already include.
 */
#include "DockScene.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {
using platform::AXAttribute;
using platform::axName;
using platform::AXNotification;
using platform::AXSubrole;

using platform::AXError;
using platform::Value;

// The DockScene base is built first, so the Dock is already running when the observer takes its
// references to p. The callbacks capture this, so a scene must stay where it was constructed.
struct ObserverScene : DockScene {
    DockObserver observer{
        {.accessibility = p.desktop.accessibility, .workspace = p.workspace, .loop = p.loop}};
    // One entry per onHoverChange call, in order; an empty entry means the hover ended.
    std::vector<std::optional<DockItem>> reports;
    int menus = 0;
    // Declaration order fixes the slots: addApp places an icon by the current item count, so Mail
    // gets x 400 and Notes x 464.
    std::size_t mail = addApp("Mail", "com.apple.mail");
    std::size_t notes = addApp("Notes", "com.apple.Notes");

    ObserverScene() {
        observer.onHoverChange = [this](const std::optional<DockItem>& item) { reports.push_back(item); };
        observer.onMenuOpened = [this] { ++menus; };
        // Comes after both callbacks are set, so no report can be missed.
        observer.start();
    }
};

TEST(DockObserver, ReportsEachNewItemOnceAndKeepsTheFirstFrameWhileTheIconMoves) {
    ObserverScene s;
    ASSERT_TRUE(s.observer.isAttached());
    s.hover(s.mail);
    ASSERT_EQ(s.reports.size(), 1u);
    // Refers into reports, so don't read it after another hover: a push_back may move the vector's
    // storage.
    const DockItem& item = *s.reports[0];
    EXPECT_EQ(item.title, "Mail");
    EXPECT_EQ(item.bundleURL, "file:///Applications/Mail.app/");
    EXPECT_TRUE(item.isApplication);
    EXPECT_EQ(item.frame, DockScene::iconFrame(0));
    EXPECT_EQ(item.bundleIdentifier(s.p.workspace), "com.apple.mail");

    // The Dock magnifies: same element, new frame, and a fresh selection notice.
    s.dock.moveItem(s.mail, {390, 810, 80, 80});
    s.p.desktop.accessibility.post(s.dock.listElement(), AXNotification::selectedChildrenChanged);
    s.p.loop.advance(0);
    EXPECT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.observer.hoveredItem()->frame, DockScene::iconFrame(0));

    // Moving straight from Mail to Notes gives one report, with no empty one between; leaving the
    // Dock gives the third.
    s.hover(s.notes);
    s.hover(std::nullopt);
    ASSERT_EQ(s.reports.size(), 3u);
    EXPECT_EQ(s.reports[1]->title, "Notes");
    EXPECT_FALSE(s.reports[2].has_value());
    EXPECT_FALSE(s.observer.hoveredItem());
}

TEST(DockObserver, AnIconWhoseFrameCannotBeReadIsNoHoveredItem) {
    for (AXAttribute attribute : {AXAttribute::position, AXAttribute::size}) {
        ObserverScene s;
        // Resting on Mail first makes the unreadable Notes icon show up as a second, empty report.
        s.hover(s.mail);
        s.p.desktop.accessibility.failRead(s.dock.itemElement(s.notes), attribute, AXError::cannotComplete);
        s.hover(s.notes);
        ASSERT_EQ(s.reports.size(), 2u) << axName(attribute);
        EXPECT_FALSE(s.reports[1].has_value()) << axName(attribute);
    }
}

TEST(DockObserver, ItemsWithoutTitleAddressOrApplicationKind) {
    // url is what the Dock item holds, bundleURL what the observer should give. Only file
    // addresses survive, and they are normalised: the Docs row loses localhost and resolves "."
    // and "..". isApplication follows the subrole alone, so the Odd row stays an application
    // without an address.
    struct Case {
        std::string title;
        std::optional<std::string> url;
        AXSubrole subrole;
        std::optional<std::string> bundleURL;
        bool isApplication;
    } cases[] = {
        {"", "file:///Applications/Mail.app/", AXSubrole::applicationDockItem,
         "file:///Applications/Mail.app/", true},
        {"Trash", std::nullopt, AXSubrole::trashDockItem, std::nullopt, false},
        {"Site", "https://example.com/", AXSubrole::urlDockItem, std::nullopt, false},
        {"Odd", "Applications/Mail.app", AXSubrole::applicationDockItem, std::nullopt, true},
        {"Docs", "file://localhost/Users/me/./Docs/../Documents/", AXSubrole::folderDockItem,
         "file:///Users/me/Documents/", false},
    };
    for (const auto& c : cases) {
        ObserverScene s;
        s.launch("Mail");
        // Slot 5 starts at x 720, clear of Mail and Notes at 400 and 464, so the pointer can only
        // meet the new item.
        auto index = s.dock.addItem({c.title, c.url, c.subrole, DockScene::iconFrame(5)});
        s.hover(index);
        ASSERT_TRUE(s.observer.hoveredItem()) << c.title;
        const DockItem& item = *s.observer.hoveredItem();
        EXPECT_EQ(item.title, c.title);
        EXPECT_EQ(item.bundleURL, c.bundleURL) << c.title;
        EXPECT_EQ(item.isApplication, c.isApplication) << c.title;
        // Only the first row resolves to an application, by its address, since its title is empty.
        EXPECT_EQ(item.bundleIdentifier(s.p.workspace).has_value(),
                  c.bundleURL == "file:///Applications/Mail.app/");
        EXPECT_EQ(item.runningApplication(s.p.workspace).has_value(),
                  c.bundleURL == "file:///Applications/Mail.app/");
    }
}

TEST(DockObserver, AnAddressThatIsNotTextIsNoURL) {
    ObserverScene s;
    s.p.desktop.accessibility.setAttribute(s.dock.itemElement(s.mail), AXAttribute::url,
                                           Value(std::int64_t{3}));
    s.hover(s.mail);
    ASSERT_TRUE(s.observer.hoveredItem());
    EXPECT_FALSE(s.observer.hoveredItem()->bundleURL);
}

TEST(DockObserver, OrientationFromTheDockPreferences) {
    struct Case {
        std::optional<Value> stored;
        DockObserver::Orientation expected;
    } cases[] = {
        {std::nullopt, DockObserver::Orientation::bottom},
        {Value("bottom"), DockObserver::Orientation::bottom},
        {Value("left"), DockObserver::Orientation::left},
        {Value("right"), DockObserver::Orientation::right},
        {Value("top"), DockObserver::Orientation::bottom},
        {Value(std::int64_t{1}), DockObserver::Orientation::bottom},
    };
    SimPlatform p;
    for (const auto& c : cases) {
        // The same defaults serve all rows, each replacing the last value; an unknown word or a
        // non-text value falls back to bottom.
        p.defaults.setValue("com.apple.dock", "orientation", c.stored);
        EXPECT_EQ(DockObserver::orientation(p.defaults), c.expected);
    }
}

TEST(DockObserver, AMenuOpeningIsReportedAndLeavesTheHoveredItem) {
    ObserverScene s;
    s.hover(s.mail);
    s.dock.openMenu();
    s.p.loop.advance(0);
    EXPECT_EQ(s.menus, 1);
    EXPECT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.observer.hoveredItem()->title, "Mail");
}

TEST(DockObserver, ADockRelaunchClearsTheHoverAndReattachesASecondLater) {
    ObserverScene s;
    s.hover(s.mail);
    s.relaunchDock();
    ASSERT_EQ(s.reports.size(), 2u);
    EXPECT_FALSE(s.reports[1].has_value());
    EXPECT_FALSE(s.observer.isAttached());
    // The new Dock is already running, but the observer is still detached, so this hover adds no
    // report.
    s.hover(s.notes);
    EXPECT_EQ(s.reports.size(), 2u);

    s.p.loop.advance(1.0);
    EXPECT_TRUE(s.observer.isAttached());
    s.hover(s.mail);
    ASSERT_EQ(s.reports.size(), 3u);
    EXPECT_EQ(s.reports[2]->title, "Mail");

    // Starting again while attached changes nothing; the Dock's other launches are ignored.
    s.observer.start();
    s.launch("Notes");
    EXPECT_TRUE(s.observer.isAttached());
    EXPECT_EQ(s.reports.size(), 3u);
}

TEST(DockObserver, AStoppedObserverReportsNothingAlsoAfterARelaunch) {
    ObserverScene s;
    s.relaunchDock();
    // Stops while the reattachment is still pending; advancing 2 seconds, past the 1 second delay,
    // must not attach it.
    s.observer.stop();
    s.p.loop.advance(2);
    EXPECT_FALSE(s.observer.isAttached());
    s.hover(s.mail);
    EXPECT_TRUE(s.reports.empty());

    // Without a Dock, start stays detached; the Dock's next launch attaches it.
    s.p.workspace.quit(s.dockPid);
    // Lets the quit be delivered before start looks for a Dock.
    s.p.loop.advance(0);
    s.observer.start();
    s.observer.start();
    EXPECT_FALSE(s.observer.isAttached());
    s.relaunchDock();
    s.p.loop.advance(1.0);
    EXPECT_TRUE(s.observer.isAttached());
}

} // namespace
} // namespace pierwick::test
