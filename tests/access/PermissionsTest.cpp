/*
 * Drives the Screen Recording, Calendar and Accessibility permission models, and the deadline
 * helper, on a simulated desktop with a virtual clock. A test sets what the system would answer,
 * calls the model, moves the loop on and reads the status; a changed permission stays unseen until
 * something makes the model look again. Time passes as the loop is advanced, so a limit can be
 * checked just below and exactly at its value. The Screen Recording and Accessibility models also
 * store in the app defaults that the user was asked, and that flag steers later answers.
 */
#include "WindowScene.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Deadline.h"

#include <gtest/gtest.h>

using namespace pierwick;
using namespace pierwick::platform;
using pierwick::test::WindowScene;
using Status = ScreenRecordingPermission::Status;

namespace {

struct ScreenRecording : WindowScene {
    ScreenRecording() { desktop.permissions.screenRecording = false; }
    sim::SimScreenCapture& capture = desktop.screenCapture;
    ScreenRecordingPermission& model() { return ScreenRecordingPermission::shared(); }
    // Stores the flag that request() leaves behind, without making a request. With it set,
    // refresh() may probe, and a failing quick check reads as denied instead of not requested.
    void askedBefore() { services.appDefaults().set(ScreenRecordingPermission::kHasRequestedKey, true); }
};

TEST_F(ScreenRecording, NeverAskedIsNotRequestedAndNeverProbes) {
    EXPECT_EQ(model().status(), Status::notRequested);
    model().refresh();
    loop.advance(10);
    EXPECT_EQ(model().status(), Status::notRequested);
    EXPECT_EQ(capture.contentRequests, 0);
}

TEST_F(ScreenRecording, RefusedRequestIsRememberedAcrossRuns) {
    EXPECT_FALSE(model().request());
    EXPECT_EQ(model().status(), Status::denied);
    EXPECT_EQ(services.appDefaults().object(ScreenRecordingPermission::kHasRequestedKey), Value(true));
    // A second model over the same defaults plays the next launch. It is a separate object, so the
    // stored flag is what turns its failing check into denied.
    ScreenRecordingPermission nextRun({.capture = capture,
                                       .workspace = workspace,
                                       .loop = loop,
                                       .defaults = services.appDefaults(),
                                       .ownPid = processes.pid});
    EXPECT_EQ(nextRun.status(), Status::denied);
    desktop.permissions.screenRecordingGrantedOnRequest = true;
    EXPECT_TRUE(model().request());
    EXPECT_EQ(model().status(), Status::granted);
}

TEST_F(ScreenRecording, ProbeDecidesWhenTheQuickCheckLags) {
    askedBefore();
    desktop.permissions.screenRecording = true;
    // The permission is there but the quick check still says no. Fetching shareable content is the
    // probe that finds out the truth.
    desktop.permissions.screenRecordingPreflight = false;
    EXPECT_EQ(model().status(), Status::denied);
    model().refresh();
    loop.advance(0.1);
    EXPECT_EQ(model().status(), Status::granted);
    EXPECT_EQ(capture.contentRequests, 1);
}

TEST_F(ScreenRecording, ProbeThatNeverAnswersIsDeniedAfterFiveSeconds) {
    askedBefore();
    desktop.permissions.screenRecording = true;
    desktop.permissions.screenRecordingPreflight = false;
    capture.contentDelay = 7;
    std::optional<Status> heard;
    model().refresh([&](Status s) { heard = s; });
    loop.advance(4.99);
    EXPECT_FALSE(heard);
    // 4.99 + 0.01 reaches the limit exactly, so the denial must be heard now and not when the
    // answer comes at t = 7.
    loop.advance(0.01);
    EXPECT_EQ(heard, Status::denied);
    loop.advance(5); // the late answer changes nothing
    EXPECT_EQ(model().status(), Status::denied);
}

TEST_F(ScreenRecording, LaterRefreshWinsOverAnEarlierOneThatEndsLater) {
    askedBefore();
    desktop.permissions.screenRecording = true;
    desktop.permissions.screenRecordingPreflight = false;
    capture.contentDelay = 3; // the first probe will answer "granted" at t = 3
    model().refresh();
    loop.advance(1);
    capture.contentError = "declined"; // the second probe fails at t = 1.5
    capture.contentDelay = 0.5;
    model().refresh();
    loop.advance(0.5);
    EXPECT_EQ(model().status(), Status::denied);
    // t = 3.5: the first probe has answered by now, but a newer refresh has replaced it, so its
    // result must be dropped.
    loop.advance(2);
    EXPECT_EQ(model().status(), Status::denied);
}

TEST_F(ScreenRecording, WatchingIsCountedAndRefreshesOnActivation) {
    askedBefore();
    desktop.permissions.screenRecording = true;
    desktop.permissions.screenRecordingPreflight = false;
    model().beginWatching();
    model().beginWatching();
    loop.advance(1);
    EXPECT_EQ(capture.contentRequests, 2); // every begin refreshes
    model().endWatching();
    EXPECT_TRUE(model().isObservingActivation());
    activateSelf();
    loop.advance(1);
    EXPECT_EQ(capture.contentRequests, 3);
    model().endWatching();
    EXPECT_FALSE(model().isObservingActivation());
    // One end more than there were begins. The count stops at 0; at -1 the next begin would bring
    // it to 0 and its watcher would not be counted.
    model().endWatching();
    EXPECT_EQ(model().watchers(), 0);
    activateSelf();
    loop.advance(1);
    EXPECT_EQ(capture.contentRequests, 3);
}

// A run ends in a value, an error string from the work, or Exceeded carrying the limit. Whichever
// comes first is reported and a later one is dropped, as the 42 below shows.
TEST(Deadline, OutcomeOrLimit) {
    sim::VirtualMainLoop loop;
    std::optional<Deadline::Result<int>> heard;
    auto record = [&](Deadline::Result<int> r) { heard = r; };
    Deadline::run<int>(
        loop, 5, [](auto finish) { finish(std::string("failed")); }, record);
    loop.runPending();
    EXPECT_EQ(heard, (Deadline::Result<int>{std::string("failed")}));

    std::function<void(Deadline::Outcome<int>)> late;
    Deadline::run<int>(
        loop, 2.5, [&](auto finish) { late = finish; }, record);
    loop.advance(2.5);
    EXPECT_EQ(heard, (Deadline::Result<int>{Deadline::Exceeded{2.5}}));
    late(42);
    loop.runPending();
    EXPECT_EQ(heard, (Deadline::Result<int>{Deadline::Exceeded{2.5}}));
}

struct Calendar : WindowScene {
    CalendarPermission& model() { return services.get<CalendarPermission>(); }
};

TEST_F(Calendar, StatusFromTheSystemsCode) {
    using S = CalendarPermission::Status;
    // Code 3 alone gives access. The last row shows that a code outside 0 to 4 falls on the
    // refusing side.
    const std::pair<int, S> table[] = {{0, S::notRequested}, {1, S::denied}, {2, S::denied},
                                       {3, S::granted},      {4, S::denied}, {99, S::denied}};
    for (auto [code, status] : table)
        EXPECT_EQ(CalendarPermission::statusFor(code), status) << code;
}

TEST_F(Calendar, ObservingIsCountedAndRereadsOnActivation) {
    int other = addApp("Other");
    model().startObserving();
    model().startObserving();
    model().stopObserving(); // the other view still observes
    EXPECT_TRUE(model().isObservingActivation());
    // Changed without telling the model, so the status can move only when an activation makes it
    // read again.
    desktop.calendar.authorization = sim::SimCalendar::fullAccess;
    workspace.activate(other, false);
    loop.runPending();
    EXPECT_EQ(model().status(), CalendarPermission::Status::notRequested); // not this app's activation
    activateSelf();
    loop.runPending();
    EXPECT_EQ(model().status(), CalendarPermission::Status::granted);
    model().stopObserving();
    EXPECT_FALSE(model().isObservingActivation());
}

// The Accessibility permission, starting out refused, with this app in front.
struct Accessibility : WindowScene {
    // Takes back the access granted by the scene's constructor, which ran first. Pending work is
    // run so that the app is in front before a request, since the delayed opening of the settings
    // depends on the user still being there.
    Accessibility() {
        desktop.permissions.accessibility = false;
        activateSelf();
        loop.runPending();
    }
    AccessibilityMonitor& monitor() { return services.get<AccessibilityMonitor>(); }
    const std::string settingsURL = AccessibilityMonitor::kSettingsURL;
    // Counts over the whole test unless openedURLs is cleared, so expected numbers add up from one
    // request to the next.
    size_t settingsOpened() {
        return std::count(workspace.openedURLs.begin(), workspace.openedURLs.end(), settingsURL);
    }
};

TEST_F(Accessibility, TheFirstRequestLeavesTheSystemPromptAloneForOneAndAHalfSeconds) {
    struct Case {
        const char* what;
        std::function<void()> meanwhile; // within the 1.5 seconds
        size_t opened;
    };
    // The settings open after the delay if access is still missing and the app is still in front;
    // the second and third cases each take away one of these conditions.
    const Case cases[] = {
        {"the user stays and does nothing", [] {}, 1},
        {"the user grants access", [&] { accessibilityTrust.setTrusted(true); }, 0},
        {"the user leaves the app", [&] { workspace.activate(addApp("Other"), false); }, 0},
    };
    monitor().beginWatching(); // as the settings page does: the system's notice is heard
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the starting state for each pass. With the flag left over, the request would
        // count as a later one and open the settings at once.
        services.appDefaults().remove(AccessibilityMonitor::kRequestedKey); // never asked
        desktop.permissions.accessibility = false;
        // The second case ends trusted, so the monitor has to read the withdrawn permission before
        // the third begins.
        monitor().refresh();
        activateSelf();
        loop.runPending();
        workspace.openedURLs.clear();
        EXPECT_FALSE(monitor().requestAccess());
        EXPECT_EQ(services.appDefaults().object(AccessibilityMonitor::kRequestedKey), Value(true));
        c.meanwhile();
        loop.advance(1.49);
        EXPECT_EQ(settingsOpened(), 0u);
        loop.advance(0.01);
        EXPECT_EQ(settingsOpened(), c.opened);
    }
}

TEST_F(Accessibility, LaterRequestsOpenTheSettingsAtOnceAndPostEventAccessCounts) {
    EXPECT_FALSE(monitor().requestAccess());
    // The first request's opening is still waiting out its delay, so the single URL counted next
    // comes from this one.
    EXPECT_FALSE(monitor().requestAccess()); // asked before
    EXPECT_EQ(settingsOpened(), 1u);
    loop.advance(2);
    EXPECT_EQ(settingsOpened(), 2u); // the first request's delayed opening

    // From here asking for post-event access succeeds, and requestAccess() takes that as enough
    // although the trust check still says no.
    accessibilityTrust.grantsPostEventOnRequest = true;
    EXPECT_TRUE(monitor().requestAccess());
    EXPECT_TRUE(monitor().requestAccess());             // now preflighted
    EXPECT_EQ(accessibilityTrust.postEventRequests, 3); // the fourth request found it preflighted
    EXPECT_FALSE(monitor().isTrusted());                // still what the trust check answers
    loop.advance(2);
    EXPECT_EQ(settingsOpened(), 2u);
}

TEST_F(Accessibility, BackgroundMonitoringPollsEveryTwoSecondsOnlyWhileUntrusted) {
    std::vector<bool> changes;
    monitor().onChange = [&](bool trusted) { changes.push_back(trusted); };
    monitor().startBackgroundMonitoring();
    monitor().startBackgroundMonitoring();
    EXPECT_TRUE(monitor().isPolling());
    desktop.permissions.accessibility = true; // granted without a notice reaching the app
    loop.advance(1.99);
    EXPECT_FALSE(monitor().isTrusted());
    loop.advance(0.01);
    EXPECT_TRUE(monitor().isTrusted());
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(log.contains("Accessibility is now granted"));
    EXPECT_FALSE(monitor().isPolling());
    // Ten seconds would hold five polls of two seconds, so an unchanged count shows that polling
    // has stopped.
    const int checks = accessibilityTrust.trustChecks;
    loop.advance(10);
    EXPECT_EQ(accessibilityTrust.trustChecks, checks); // trusted: no polling

    // Withdrawn: noticed at the next activation, and the poll starts again.
    desktop.permissions.accessibility = false;
    // With the poll stopped, the activation is what makes the monitor look again. Finding access
    // gone, it reports false and resumes polling.
    activateSelf();
    loop.runPending();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(monitor().isPolling());
}

// A shown answer is asked for again every 2 seconds only where the system may not announce a change;
// elsewhere an open settings window costs no wake-ups.
TEST_F(Accessibility, WatchingAsksEveryTwoSecondsOnlyWhereChangesMayGoUnannounced) {
    for (bool announces : {false, true}) {
        SCOPED_TRACE(announces);
        accessibilityTrust.announces = announces;
        desktop.permissions.accessibility = false;
        monitor().refresh();
        monitor().beginWatching();
        EXPECT_EQ(monitor().isWatchPolling(), !announces);
        desktop.permissions.accessibility = true; // granted without a notice
        loop.advance(2);
        // Where changes are announced nothing polls, and as no notice was sent here the grant
        // stays unseen.
        EXPECT_EQ(monitor().isTrusted(), !announces);
        monitor().endWatching();
        EXPECT_FALSE(monitor().isWatchPolling());
    }
}

TEST_F(Accessibility, TheSystemsNoticeIsCheckedThreeTenthsLater) {
    monitor().beginWatching();
    // Grants access and sends the notice, unlike setting the permission directly. The monitor
    // reads the trust check 0.3 seconds later, so at 0.29 it still holds the old answer.
    accessibilityTrust.setTrusted(true);
    loop.advance(0.29);
    EXPECT_FALSE(monitor().isTrusted());
    loop.advance(0.01);
    EXPECT_TRUE(monitor().isTrusted());
    monitor().endWatching();
    EXPECT_FALSE(monitor().isWatching());
}

} // namespace
