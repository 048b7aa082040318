/*
 * Checks how MenuBarVisibility turns groups, reveal state and launches into stored per-application
 * switches, and how MenuBarAccess obtains the folders this needs. A test usually grants both
 * folders, seeds the tracked list, makes the services, changes one condition and reads the stored
 * list back. The recurring distinction is between apps recorded in heldOff, which management
 * switched off and may switch on again, and apps that are off without such a record, which stay
 * off. Time moves only through sim.loop.advance, so the windows of a few seconds are checked
 * exactly.
 */
#include "MenuBarScene.h"
#include "Pierwick/menubar/MenuBarBackups.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace pierwick;
using test::MenuBarScene;
using Container = MenuBarAccess::Container;
using Group = MenuBarVisibility::Group;
using Reveal = MenuBarVisibility::Reveal;

namespace {

// GoogleTest creates a new fixture object for each test, so each one starts with its own folder,
// defaults and simulators, and uses the scene's members unqualified.
struct Switches : ::testing::Test, MenuBarScene {};

// The first row fails on the version alone. The last three keep version 27 and take away one
// function each, so no two of them are enough.
TEST_F(Switches, SupportNeedsSystem27AndAllThreeFunctions) {
    struct Case {
        int version;
        bool copy, set, sync, supported;
    } cases[] = {{26, true, true, true, false},
                 {27, true, true, true, true},
                 {27, false, true, true, false},
                 {27, true, false, true, false},
                 {27, true, true, false, false}};
    for (auto& c : cases) {
        sim.processes.systemVersion = c.version;
        sim.containerPreferences.copyFound = c.copy;
        sim.containerPreferences.setFound = c.set;
        sim.containerPreferences.synchronizeFound = c.sync;
        EXPECT_EQ(MenuBarVisibility::isSupported(sim.processes, sim.containerPreferences), c.supported)
            << c.version;
    }
}

TEST_F(Switches, BookmarksResolveOnceAndStaleOnesAreRenewed) {
    grant(Container::controlCenter);
    files.stale.insert(folder(Container::controlCenter));
    // Replaces the bookmark just granted with bytes that resolve to no folder, so the services
    // start without access.
    defaults.set(MenuBarAccess::bookmarkKey(Container::controlCenter),
                 platform::Value(platform::Bytes{'o', 'l', 'd'}));
    auto& v = make();
    EXPECT_FALSE(v.canManageMenuBar()); // the old data does not resolve
    grant(Container::controlCenter);
    // A stale bookmark still resolves to its folder, unlike the unreadable bytes above, so access
    // must be granted this time.
    files.stale.insert(folder(Container::controlCenter));
    MenuBarAccess access(context);
    EXPECT_EQ(access.granted.get(), std::set<Container>{Container::controlCenter});
    // Counted after granted has been read, so the resolution already done doesn't matter: url()
    // has to answer without another one.
    const int resolutions = files.resolutions;
    EXPECT_EQ(access.url(Container::controlCenter), folder(Container::controlCenter));
    EXPECT_EQ(files.resolutions, resolutions); // cached
    EXPECT_EQ(files.accessed.back(), folder(Container::controlCenter));
}

TEST_F(Switches, GrantFlowChecksTheFolderName) {
    MenuBarAccess access(context);
    // No panelAnswer is set yet, which the simulated panel treats as a cancel: the panel is shown
    // once and nothing is granted.
    access.requestAccess(Container::menuBar); // cancelled
    EXPECT_TRUE(access.granted.get().empty());
    ASSERT_EQ(files.panels.size(), 1u);
    EXPECT_EQ(files.panels[0].prompt, "Grant Access");
    EXPECT_EQ(files.panels[0].directory, files.home + "/Library/Group Containers/com.apple.MenuBar");

    // Control Center's folder is offered where the menu bar's is wanted. The names differ, so the
    // pick ends in one beep and a log line naming both, and no bookmark is stored.
    std::filesystem::create_directories(folder(Container::controlCenter));
    files.panelAnswer = folder(Container::controlCenter);
    access.requestAccess(Container::menuBar);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(
        sim.log.contains("picked " + folder(Container::controlCenter) + ", wanted com.apple.MenuBar"));
    EXPECT_FALSE(defaults.storedObject(MenuBarAccess::bookmarkKey(Container::menuBar)));

    // The right name anywhere is accepted.
    auto elsewhere = root / "elsewhere" / "com.apple.MenuBar";
    std::filesystem::create_directories(elsewhere);
    files.panelAnswer = elsewhere.string();
    access.requestAccess(Container::menuBar);
    EXPECT_EQ(access.url(Container::menuBar), elsewhere.string());
    EXPECT_TRUE(access.granted.get().count(Container::menuBar));
}

TEST_F(Switches, WriteSwitchesKeepsEveryOtherEntryAndRecordsHeldOff) {
    grantBoth();
    // Nine elements: entries at indexes 1, 3 and 5, with com.b listed twice, then a pair that
    // holds no dictionaries and a last element without a partner. A write must carry the malformed
    // ones through at the same indexes.
    platform::ValueArray rootArray{platform::ValueDict{{"k", 1}},   entry({"com.a", std::nullopt}),
                                   platform::ValueDict{{"k", 2}},   entry({"com.b", true}),
                                   platform::ValueDict{{"k", 3}},   entry({"com.b", true}),
                                   platform::Value("not an entry"), platform::Value(42),
                                   platform::Value("odd tail")};
    storeTracked(rootArray);
    auto& v = make();
    auto failure = v.writeSwitches({{"com.b", false}, {"com.absent", false}});
    EXPECT_FALSE(failure);
    auto after = trackedRoot();
    ASSERT_EQ(after.size(), rootArray.size());
    // com.a wasn't part of the request. A missing isAllowed counts as on, and the write spells
    // that out.
    EXPECT_EQ(*after[1].find("isAllowed"), platform::Value(true)); // made explicit
    EXPECT_EQ(*after[3].find("isAllowed"), platform::Value(false));
    EXPECT_EQ(*after[5].find("isAllowed"), platform::Value(false)); // both entries of com.b
    EXPECT_EQ(*after[1].find("other"), platform::Value(7));
    EXPECT_EQ(after[6], rootArray[6]);
    EXPECT_EQ(after[7], rootArray[7]);
    EXPECT_EQ(after[8], rootArray[8]);
    // Only what was written is recorded: com.absent has no entry, so nothing was switched for it.
    EXPECT_EQ(v.heldOff.get(), (std::set<std::string>{"com.b"}));
    EXPECT_EQ(*defaults.stringArrayForKey("menuBar.heldOff"), (std::vector<std::string>{"com.b"}));
    // One write makes one backup, however many entries it changes. The log, in contrast, lists the
    // whole request, including the app that has no entry.
    EXPECT_EQ(backups("trackedApplications-").size(), 1u);
    EXPECT_TRUE(sim.log.contains("switches: [\"com.absent=off\", \"com.b=off\"]"));

    // Switching an app on again also drops its record, so a later restore has nothing to do for
    // it.
    EXPECT_FALSE(v.writeSwitches({{"com.b", true}}));
    EXPECT_TRUE(v.heldOff.get().empty());
}

TEST_F(Switches, FailedWritesLeaveTheSwitchesAsTheyWere) {
    grantBoth();
    track({{"com.a", true}});
    auto& v = make();
    const auto before = trackedRoot();

    // macOS drops an entry after the write: the previous data is put back.
    sim.containerPreferences.afterSet = [&](auto&, auto&, auto&) {
        // The hook disarms itself after one call, so that the write restoring the backup isn't
        // emptied too.
        sim.containerPreferences.afterSet = nullptr;
        storeTracked({});
    };
    auto failure = v.writeSwitches({{"com.a", false}});
    ASSERT_TRUE(failure);
    EXPECT_EQ(MenuBarVisibility::describe(*failure),
              "macOS didn't accept the change, so nothing was changed.");
    EXPECT_EQ(trackedRoot(), before);
    // The counts are array elements, not applications: one tracked app is a key plus an entry,
    // hence 2.
    EXPECT_TRUE(sim.log.contains("write didn't verify (0 entries, expected 2); restored the backup"));
    // An app is recorded as switched off by Pierwick only when that write held.
    EXPECT_TRUE(v.heldOff.get().empty());
    // An empty list is stored under the key. A missing key would compare unequal here.
    EXPECT_EQ(defaults.stringArrayForKey("menuBar.heldOff"), std::vector<std::string>{});

    // The backup folder cannot be made: nothing is written.
    std::filesystem::remove_all(root / "Backups");
    // A plain file in the folder's place makes creating the directory fail. The unchanged count of
    // sets then shows that the backup comes first and that without it no write is even tried.
    std::ofstream(root / "Backups") << "a file";
    const int sets = sim.containerPreferences.sets;
    EXPECT_TRUE(v.writeSwitches({{"com.a", false}}));
    EXPECT_EQ(sim.containerPreferences.sets, sets);
    EXPECT_EQ(trackedRoot(), before);
    EXPECT_TRUE(v.heldOff.get().empty());

    // Refused writes: recorded exactly when the switch reads off afterwards.
    std::filesystem::remove(root / "Backups");
    sim.containerPreferences.setFound = false; // nothing reaches macOS
    EXPECT_TRUE(v.writeSwitches({{"com.a", false}}));
    EXPECT_TRUE(v.heldOff.get().empty());
    sim.containerPreferences.setFound = true;
    // The call reports failure although the new value is in the store. com.a must be recorded all
    // the same: without the record it would look like an app the user switched off, and a restore
    // would leave it off.
    sim.containerPreferences.synchronizeResult = false; // stored, but not synchronised
    EXPECT_TRUE(v.writeSwitches({{"com.a", false}}));
    EXPECT_EQ(allowed("com.a"), false);
    EXPECT_EQ(v.heldOff.get(), std::set<std::string>{"com.a"});

    // Without the folder: no access.
    MenuBarScene fresh;
    auto& ungranted = fresh.make();
    EXPECT_EQ(MenuBarVisibility::describe(*ungranted.writeSwitches({{"com.a", false}})),
              "Grant access to Control Center's folder in Settings \u2192 Menu Bar first.");
}

TEST_F(Switches, BackupsKeepTheNewestTwentyOfEachKind) {
    std::filesystem::create_directories(context.backupFolder);
    // Twenty backups dated 1 to 20 January 2020 fill the limit. The write below adds a
    // twenty-first, so the one of 1 January goes and 2 January becomes the oldest.
    for (int i = 0; i < 20; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "trackedApplications-2020-01-%02dT00-00-00Z.bplist", i + 1);
        std::ofstream(std::filesystem::path(context.backupFolder) / name) << "x";
    }
    // Older than all the others, but of another kind. It survives because each kind is counted by
    // itself.
    std::ofstream(std::filesystem::path(context.backupFolder) / "positions-2019-01-01T00-00-00Z.plist")
        << "x";
    grantBoth();
    track({{"com.a", true}});
    auto& v = make();
    EXPECT_FALSE(v.writeSwitches({{"com.a", false}}));
    auto names = backups("trackedApplications-");
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "trackedApplications-2020-01-02T00-00-00Z.bplist");
    EXPECT_EQ(backups("positions-").size(), 1u);
    // The stamp is in UTC, with hyphens for the colons of the time and two digits for each part
    // after the year, so names sort in time order.
    EXPECT_EQ(MenuBarBackups::stamp(1772719629), "2026-03-05T14-07-09Z");
}

TEST_F(Switches, GroupsAndRevealDecideTheSwitches) {
    grantBoth();
    track({{"com.overflow", true},
           {"com.hidden", true},
           {"com.held", false},
           {"com.user-off", false},
           {"com.both", true},
           {"com.plain", true}});
    auto& v = make();
    // com.both is put in both lists to show which one wins. com.held and com.user-off are both off
    // in the store and in neither list; only the heldOff record set below tells them apart.
    v.setOverflowApps({"com.overflow", "com.both"});
    v.setHiddenApps({"com.hidden", "com.both"});
    v.heldOff.set({"com.held"});
    struct Case {
        Reveal reveal;
        bool overflow, hidden, both;
    } cases[] = {{Reveal::none, false, false, false},
                 {Reveal::overflow, true, false, true},
                 {Reveal::all, true, true, true}};
    // The rows run in order on one store. com.overflow goes off in the first row and must come
    // back on in the second, so both directions are covered.
    for (auto& c : cases) {
        v.reveal.set(c.reveal);
        v.applySwitches();
        EXPECT_EQ(allowed("com.overflow"), c.overflow);
        EXPECT_EQ(allowed("com.hidden"), c.hidden);
        EXPECT_EQ(allowed("com.both"), c.both); // listed hidden, switched by the overflow rule
        EXPECT_EQ(allowed("com.held"), true);
        EXPECT_EQ(allowed("com.user-off"), false);
        EXPECT_EQ(allowed("com.plain"), true);
        EXPECT_FALSE(v.lastError.get());
    }
    // The group reported for com.both is hidden, although its switch followed the overflow rule
    // above. com.user-off is in no list and counts as hidden because its switch is off.
    EXPECT_EQ(v.group("com.both"), Group::hidden);
    EXPECT_EQ(v.group("com.user-off"), Group::hidden);
    EXPECT_TRUE(v.isOffInSystemSettings("com.user-off"));
    EXPECT_EQ(v.group(std::nullopt), Group::shown);

    // Nothing to change: nothing written, the message stays.
    v.lastError.set(std::string("earlier"));
    // Counts writes instead of comparing values, since storing the same switches again would read
    // back the same.
    const int sets = sim.containerPreferences.sets;
    v.applySwitches();
    EXPECT_EQ(sim.containerPreferences.sets, sets);
    EXPECT_EQ(v.lastError.get(), std::optional<std::string>("earlier"));
}

TEST_F(Switches, RestoreAllEmptiesTheGroupsAndSwitchesHeldAppsOn) {
    grantBoth();
    track({{"com.a", true}, {"com.user-off", false}});
    auto& v = make();
    v.setHiddenApps({"com.a"});
    v.setOwnIconGroup(Group::hidden);
    v.applySwitches();
    // Makes sure the app really is off first; otherwise finding it on after the restore would
    // prove nothing.
    ASSERT_EQ(allowed("com.a"), false);
    v.restoreAll();
    EXPECT_EQ(allowed("com.a"), true);
    EXPECT_EQ(allowed("com.user-off"), false);
    // The group lists are stored as empty arrays, not removed from the defaults.
    EXPECT_EQ(*defaults.storedObject("menuBar.overflowApps"), platform::Value(platform::ValueArray{}));
    EXPECT_EQ(*defaults.storedObject("menuBar.hiddenApps"), platform::Value(platform::ValueArray{}));
    EXPECT_EQ(v.ownIconGroup(), Group::shown);
    EXPECT_FALSE(v.lastError.get());

    // A restore with nothing left to write is a success: an earlier message goes.
    v.lastError.set(std::string("macOS didn't take the new order."));
    EXPECT_FALSE(v.restoreAll());
    EXPECT_FALSE(v.lastError.get());
    // A failed write is what it reports, and what stays on the page.
    v.setHiddenApps({"com.a"});
    v.applySwitches();
    // Set only after applySwitches() has switched com.a off, so the restore has something to write
    // and that write is the one that fails.
    sim.containerPreferences.synchronizeResult = false;
    const std::optional<std::string> refused("macOS didn't accept the change, so nothing was changed.");
    EXPECT_EQ(v.restoreAll(), refused);
    EXPECT_EQ(v.lastError.get(), refused);
}

TEST_F(Switches, OwnIconFollowsGroupRevealAndTheHiderSetting) {
    auto& v = make();
    // A group name that isn't recognised is passed over, and the separate boolean key decides
    // instead: true gives overflow.
    defaults.set("menuBar.ownIconGroup", "nonsense");
    defaults.set("menuBar.ownIconInOverflow", true);
    EXPECT_EQ(v.ownIconGroup(), Group::overflow);
    struct Case {
        Group group;
        Reveal reveal;
        bool shown;
    } cases[] = {{Group::shown, Reveal::none, true},
                 {Group::overflow, Reveal::none, false},
                 {Group::overflow, Reveal::overflow, true},
                 {Group::hidden, Reveal::overflow, false},
                 {Group::hidden, Reveal::all, true}};
    for (auto& c : cases) {
        v.setOwnIconGroup(c.group);
        v.reveal.set(c.reveal);
        EXPECT_EQ(v.ownIconShown(), c.shown);
    }
    // Setting the group removes the boolean key, so just one stored value describes the icon.
    EXPECT_FALSE(defaults.storedObject("menuBar.ownIconInOverflow"));
    v.setOwnIconGroup(Group::hidden);
    v.reveal.set(Reveal::none);
    // The icon is hidden by group and reveal at this point, so the hider setting alone brings it
    // back.
    hiderEnabled = false;
    EXPECT_TRUE(v.ownIconShown());

    // Where the hider cannot run, nothing could reveal the icon again: it always shows.
    hiderEnabled = true;
    // The version and the availability of the container preferences are each taken away alone and
    // then put back. The last check, with everything restored, shows the icon hidden again, so
    // neither result came from leftover state.
    sim.processes.systemVersion = 26;
    EXPECT_TRUE(v.ownIconShown());
    sim.processes.systemVersion = 27;
    sim.containerPreferences.found = false;
    EXPECT_TRUE(v.ownIconShown());
    sim.containerPreferences.found = true;
    EXPECT_FALSE(v.ownIconShown());

    // A change of the group is heard by a reader.
    bool told = false;
    // The first closure runs at once and what it reads is tracked; the second is called when any
    // of that changes. The loop isn't run afterwards, so the call has to come during
    // setOwnIconGroup itself.
    withObservationTracking([&] { return v.ownIconShown(); }, [&] { told = true; });
    v.setOwnIconGroup(Group::shown);
    EXPECT_TRUE(told);
}

TEST_F(Switches, LaunchOpensOneFourSecondWindow) {
    grantBoth();
    track({{"com.hidden", true}, {"com.shown", true}});
    positions({{"module:WiFi", 1}});
    auto& v = make();
    v.setHiddenApps({"com.hidden"});
    v.applySwitches();
    ASSERT_EQ(allowed("com.hidden"), false);
    v.appLaunching("com.hidden");
    sim.loop.advance(1);
    // Comes 1 s into the window and must not extend it. At 4.01 s the switch is off again, whereas
    // a restarted window would have lasted until 5 s.
    v.appLaunching("com.hidden"); // the did-launch of the same launch
    EXPECT_EQ(allowed("com.hidden"), true);
    sim.loop.advance(3.01);
    EXPECT_EQ(allowed("com.hidden"), false);
    // Neither call below may write: com.shown isn't hidden, so it needs no window, and with the
    // hider disabled even com.hidden gets none.
    const int sets = sim.containerPreferences.sets;
    v.appLaunching("com.shown");
    hiderEnabled = false;
    v.appLaunching("com.hidden");
    EXPECT_EQ(sim.containerPreferences.sets, sets);
}

TEST_F(Switches, IconResetQuitsAndReopensWithTheSwitchOn) {
    grantBoth();
    track({{"com.hidden", true}});
    auto& v = make();
    v.setHiddenApps({"com.hidden"});
    v.applySwitches();
    int pid = launchApp("com.hidden", "Hidden");
    sim::SimApp installed = *sim.desktop.app(pid);
    // The reset reopens the app from its bundle path, so a copy has to be installed there before
    // the running one quits.
    sim.workspace.installed[installed.bundlePath] = installed;
    MenuBarLayout::Item item{"status:com.hidden::Item", "com.hidden", "Hidden", 3};
    // Quit, switch on and reopen all happen within this call, as the loop hasn't moved yet. The
    // switch then stays on for 4 s after the reopen.
    v.resetIcon(item);
    EXPECT_EQ(allowed("com.hidden"), true);
    EXPECT_TRUE(sim.desktop.appWithBundleIdentifier("com.hidden")); // reopened
    sim.loop.advance(4.01);
    EXPECT_EQ(allowed("com.hidden"), false);

    // An app that does not quit: the message after 50 passes. A launch window that ends meanwhile
    // leaves the switch on while the reset still waits.
    int stubborn = sim.desktop.appWithBundleIdentifier("com.hidden")->pid;
    sim.workspace.ignoresQuit.insert(stubborn);
    v.resetIcon(item);
    v.appLaunching("com.hidden");
    // Both holds began at 0 s. At 4.05 s the launch window is over and only the reset keeps the
    // switch on. At 4.90 s there is still no message, at 5.10 s there is, so the 50 passes are
    // about 0.1 s apart. Giving up also ends the hold, and the switch goes off without further
    // waiting.
    sim.loop.advance(4.05);
    EXPECT_EQ(allowed("com.hidden"), true);
    sim.loop.advance(0.85);
    EXPECT_FALSE(v.lastError.get());
    sim.loop.advance(0.2);
    EXPECT_EQ(v.lastError.get(),
              std::optional<std::string>("Hidden didn't quit, so its icon couldn't be reset."));
    EXPECT_EQ(allowed("com.hidden"), false);
}

TEST_F(Switches, OverlappingLaunchWindowsAndResetsHoldTheSwitchUntilTheLastEnds) {
    grantBoth();
    track({{"com.hidden", true}});
    auto& v = make();
    v.setHiddenApps({"com.hidden"});
    v.applySwitches();
    sim::SimApp installed = *sim.desktop.app(launchApp("com.hidden", "Hidden"));
    sim.workspace.installed[installed.bundlePath] = installed;
    const MenuBarLayout::Item item{"status:com.hidden::Item", "com.hidden", "Hidden", 3};
    struct Case {
        const char* name;
        bool launchFirst;
    };
    // Both cases use the same scene. The first ends with the switch off and the app running, which
    // is the state the second starts from.
    for (const Case& c : {Case{"two resets", false}, Case{"a reset inside a launch window", true}}) {
        SCOPED_TRACE(c.name);
        if (c.launchFirst)
            v.appLaunching("com.hidden");
        else
            v.resetIcon(item); // ends 4 s after the reopen
        sim.loop.advance(2);
        v.resetIcon(item); // ends at 6 s
        // The clock stands at 4.5 s, past the first hold's end at 4 s but before the second's at 6
        // s. The later steps reach 5.9 s, still on, and 6.1 s, off. If the first hold's end
        // cleared the switch by itself, the check at 4.5 s would fail.
        sim.loop.advance(2.5);
        EXPECT_EQ(allowed("com.hidden"), true); // the first one has ended
        sim.loop.advance(1.4);
        EXPECT_EQ(allowed("com.hidden"), true);
        sim.loop.advance(0.2);
        EXPECT_EQ(allowed("com.hidden"), false);
    }
}

} // namespace
