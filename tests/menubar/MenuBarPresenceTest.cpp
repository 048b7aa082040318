/*
 * Checks how the apps that show a menu bar item are found. MenuBarPresence takes candidates from
 * the workspace, probes each through accessibility on a limited number of serial queues, and
 * reports the collected set on the main loop. The simulated loop moves only when a test runs it,
 * and queues can be held, so the tests can look at a scan halfway. The last test hands the scan to
 * MenuBarVisibility and follows its result into the list of items.
 */
#include "MenuBarScene.h"

#include "Pierwick/menubar/MenuBarPresence.h"

#include <gtest/gtest.h>

using namespace pierwick;
using test::MenuBarScene;
using Policy = sim::SimApp::Policy;
using platform::AXError;
using platform::TopLeftRect;

namespace {
using platform::AXAttribute;

struct Presence : ::testing::Test, MenuBarScene {
    MenuBarPresence presence{{.accessibility = sim.desktop.accessibility,
                              .workspace = sim.workspace,
                              .mainLoop = sim.loop,
                              .queues = sim.serialQueues}};

    // Without the permission every probe gives false, so it is on from the start and a false
    // result then comes from the app being probed.
    Presence() { sim.desktop.permissions.accessibility = true; }

    int app(const std::string& id, Policy policy = Policy::accessory) {
        sim::SimApp a;
        a.bundleIdentifier = id;
        a.name = id.empty() ? "Nameless" : id;
        a.activationPolicy = policy;
        return sim.desktop.addApp(a);
    }
    platform::Element extra(int pid, double width) {
        return sim.desktop.accessibility.addMenuBarExtra(pid, TopLeftRect{1200, 0, width, 24});
    }
    std::optional<std::set<std::string>> scan() {
        std::optional<std::set<std::string>> result;
        presence.appsWithMenuBarItems([&](std::set<std::string> found) { result = std::move(found); });
        return result;
    }
    std::vector<platform::MainLoopSerialQueue*> lanes() {
        std::vector<platform::MainLoopSerialQueue*> out;
        // The simulation keeps every queue made under its label. A match at position 0 picks those
        // whose label begins with the scan's own.
        for (auto& [label, queue] : sim.serialQueues.made)
            if (label.rfind(MenuBarPresence::kQueueLabel, 0) == 0) out.push_back(queue);
        return out;
    }
    int probesStarted() {
        int n = 0;
        // The counts include probes that have finished, so the sum only grows during a scan and
        // gives the number of candidates handed out so far.
        for (auto* lane : lanes())
            n += lane->queued;
        return n;
    }
};

TEST_F(Presence, CandidatesLeaveOutAppsThatCannotShowAnItem) {
    int regular = app("com.example.regular", Policy::regular);
    app("com.example.daemon", Policy::prohibited);
    int accessory = app("com.example.accessory");
    app("");
    app(MenuBarPresence::kMenuBarAgent);
    // The daemon is left out for its policy, the nameless app for its empty identifier, and the
    // menu bar agent by its identifier. The other two come in the order they were added.
    EXPECT_EQ(presence.candidates(),
              (std::vector<MenuBarPresence::Candidate>{{regular, "com.example.regular"},
                                                       {accessory, "com.example.accessory"}}));
}

TEST_F(Presence, ProbeNeedsAnExtraOfPositiveWidth) {
    auto& ax = sim.desktop.accessibility;
    int none = app("com.example.none");
    int zero = app("com.example.zero");
    extra(zero, 0);
    extra(zero, 0);
    int second = app("com.example.second"); // the first extra cannot tell its place, the second counts
    // A failed read rules out this extra only. The probe has to go on to the next one, whose width
    // of 22 makes the app count.
    ax.failRead(extra(second, 30), AXAttribute::position, AXError::cannotComplete);
    extra(second, 22);
    int unsized = app("com.example.unsized");
    ax.failRead(extra(unsized, 30), AXAttribute::size, AXError::noValue);
    int shown = app("com.example.shown");
    extra(shown, 22);
    int notElement = app("com.example.text");
    // Here the attribute can be read but holds text where an element is expected; the probe must
    // answer false and not fail.
    ax.setAttribute(ax.createApplication(notElement), AXAttribute::extrasMenuBar, platform::Value("bar"));

    for (auto [pid, expected] : std::vector<std::pair<int, bool>>{{none, false},
                                                                  {zero, false},
                                                                  {second, true},
                                                                  {unsized, false},
                                                                  {shown, true},
                                                                  {notElement, false}})
        EXPECT_EQ(presence.hasMenuBarExtras(pid), expected) << sim.desktop.app(pid)->bundleIdentifier;

    // An app that has quit, and every app without the permission, gives false.
    sim.desktop.terminateApp(shown);
    EXPECT_FALSE(presence.hasMenuBarExtras(shown));
    sim.desktop.permissions.accessibility = false;
    // This app gave true above, so the missing permission alone makes the difference.
    EXPECT_FALSE(presence.hasMenuBarExtras(second));
}

TEST_F(Presence, ProbeWaitsAQuarterSecondForASlowApp) {
    int slow = app("com.example.slow");
    extra(slow, 22);
    sim.desktop.accessibility.setResponseDelay(slow, 1.0);
    EXPECT_FALSE(presence.hasMenuBarExtras(slow));
    // The app needs 1 s to answer, but the probe blocked for 0.25 s in all: it gives up after the
    // first timeout and asks nothing more. An answer after 0.2 s is still in time.
    EXPECT_DOUBLE_EQ(sim.desktop.accessibility.blockedSeconds, 0.25);
    sim.desktop.accessibility.setResponseDelay(slow, 0.2);
    EXPECT_TRUE(presence.hasMenuBarExtras(slow));
}

TEST_F(Presence, NoCandidatesGiveAnEmptySetWithoutProbing) {
    app("com.example.daemon", Policy::prohibited);
    auto result = scan();
    EXPECT_FALSE(result); // always on a later turn
    sim.loop.runPending();
    EXPECT_EQ(result, std::set<std::string>{});
    // With no candidate left there is no reason to make a queue at all.
    EXPECT_TRUE(lanes().empty());
}

TEST_F(Presence, AtMostEightProbesRunAtOnce) {
    std::set<std::string> expected;
    // The remainder by 3 sets the case: 0 has an extra 20 wide and is expected, 1 has one of width
    // 0, 2 has none. Numbers 0, 3 and so on up to 18 make 7 expected apps.
    for (int i = 0; i < 20; ++i) {
        std::string id = "com.example.app" + std::to_string(i);
        int pid = app(id, i % 2 ? Policy::accessory : Policy::regular);
        if (i % 3 == 0) {
            extra(pid, 20);
            expected.insert(id);
        } else if (i % 3 == 1) {
            extra(pid, 0);
        }
    }
    std::optional<std::set<std::string>> result;
    presence.appsWithMenuBarItems([&](std::set<std::string> found) { result = std::move(found); });
    // Eight lanes, one probe each; the other twelve candidates wait.
    ASSERT_EQ(lanes().size(), 8u);
    EXPECT_EQ(probesStarted(), 8);

    // Busy lanes keep what they are given next: the first eight report, and each frees its lane for
    // exactly one further candidate.
    for (auto* lane : lanes())
        lane->hold();
    sim.loop.runPending();
    EXPECT_FALSE(result);
    // The eight first probes report and each brings in one more candidate, 8 + 8 = 16. These stay
    // on the held lanes, and 4 of the 20 candidates still wait.
    EXPECT_EQ(probesStarted(), 16);
    for (auto* lane : lanes())
        EXPECT_EQ(lane->queued, 2);

    // One lane goes on alone while the others wait: it takes every remaining candidate, one after another.
    lanes()[0]->release();
    sim.loop.runPending();
    // The freed lane finishes its second probe and then takes the last 4, which makes 20. Seven
    // lanes still hold one unfinished probe each, so the scan must not report yet.
    EXPECT_EQ(probesStarted(), 20);
    EXPECT_FALSE(result);
    for (auto* lane : lanes())
        lane->release();
    sim.loop.runPending();
    EXPECT_EQ(result, expected);
}

TEST_F(Presence, RefreshListsOnlyAppsThatShowAnItemOnceTheScanIsIn) {
    grantBoth();
    extra(launchApp("com.example.shown", "Shown"), 22);
    launchApp("com.example.gone", "Gone"); // tracked and on, but shows nothing now
    track({{"com.example.shown", true}, {"com.example.gone", true}});
    positions({{"status:com.example.shown::Item", 2}, {"status:com.example.gone::Item", 1}});
    // Hands over the real scan, so its result reaches the visibility through the loop as a later
    // event.
    auto& visibility = make(presence.scan());
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& item : visibility.itemsIn(MenuBarVisibility::Group::shown))
            out.push_back(item.name);
        return out;
    };

    visibility.refresh();
    EXPECT_FALSE(visibility.present.get());
    // Until a scan has reported, nothing is known about presence, so both tracked apps stay
    // listed. Treating unknown as absent would empty the list at every start.
    EXPECT_EQ(names(), (std::vector<std::string>{"Shown", "Gone"}));
    // A second refresh before the first scan reports: only its own scan counts.
    visibility.refresh();
    sim.loop.runPending();
    // Both scans finish in this run of the loop, but the result of the overtaken one is dropped
    // and only one line is logged.
    EXPECT_EQ(std::count_if(sim.log.entries.begin(), sim.log.entries.end(),
                            [](auto& e) { return e.message.rfind("present: ", 0) == 0; }),
              1);
    EXPECT_TRUE(sim.log.contains("present: [\"com.example.shown\"]; off: []"));
    EXPECT_EQ(visibility.present.get(), std::set<std::string>{"com.example.shown"});
    EXPECT_EQ(names(), std::vector<std::string>{"Shown"});
}

} // namespace
