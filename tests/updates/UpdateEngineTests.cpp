// The update check end to end on virtual time: the update service over the app's framework, reading
// a feed from the simulated network and showing its windows through a recording presenter.

#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/updates/UpdateEngine.h"
#include "Pierwick/updates/UpdateServices.h"
#include "Pierwick/updates/Updater.h"
#include "Platform/Sim/SimHttp.h"
#include "TestFeed.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using namespace pierwick;
using namespace pierwick::test;

namespace {

const std::string kFeedUrl = "https://updates.example.com/pierwick.feed";

// Plays the user's side of the update windows: each call is noted in `shown` and its callback
// kept, so a test answers a window by calling `cancel`, `choose` or `close`. Calling one before
// its window was shown throws, as the function is still empty.
struct RecordingPresenter final : UpdatePresenter {
    std::vector<std::string> shown; // "checking", "update <shortVersion>", "upToDate", "error <message>"
    // `close` serves both the up-to-date and the error window, whichever was shown last.
    std::function<void()> cancel, close;
    std::function<void(Choice)> choose;

    void showChecking(std::function<void()> c) override {
        shown.push_back("checking");
        cancel = std::move(c);
    }
    void showUpdate(const UpdateFeed::Item& item, const std::string&,
                    std::function<void(Choice)> done) override {
        shown.push_back("update " + item.shortVersion);
        choose = std::move(done);
    }
    void showUpToDate(const std::string&, std::function<void()> done) override {
        shown.push_back("upToDate");
        close = std::move(done);
    }
    void showError(const std::string& message, std::function<void()> done) override {
        shown.push_back("error " + message);
        close = std::move(done);
    }
};

// Gives each test a simulated app of build 41 with a feed address and a fresh signing key. A test
// arranges the bundle and the served feed first and calls `start()` after that. `services` is
// declared last so that it is destroyed first, while the network, presenter and platform it uses
// still exist.
class UpdateCheck : public ::testing::Test {
  protected:
    SimPlatform sim;
    sim::SimHttp http{sim.loop};
    RecordingPresenter presenter;
    TestSigner signer;
    std::unique_ptr<Services> services;

    // Some tests call this again between cases to put back bundle entries that the previous case
    // changed. The signer is not remade, so the key stays the same.
    void SetUp() override {
        sim.bundle.info_["CFBundleVersion"] = "41";
        sim.bundle.info_["SUFeedURL"] = kFeedUrl;
        sim.bundle.info_["SUPublicEDKey"] = signer.spkiPublicKey();
    }
    // Builds the services, then provides the real engine over the simulated network; the engine's
    // factory needs `services->appDefaults()`, so the services have to exist first. The returned
    // updater belongs to `services` and is gone after `services.reset()`.
    Updater& start() {
        services = std::make_unique<test::TestServices>(sim.platform);
        provideUpdateServices(*services,
                              UpdateEngine::factory(sim.platform, http, services->appDefaults(), presenter));
        Updater& updater = services->get<Updater>();
        sim.loop.runPending();
        return updater;
    }
    void serve(const std::string& blocks) { http.serve(kFeedUrl, feed(blocks)); }
};

// Of the four items, 40 is older than the running build 41, 44 is signed with another key, and 43
// was edited after signing. That leaves 42 as the offer, although two higher numbers are in the
// feed.
TEST_F(UpdateCheck, OffersTheNewestCorrectlySignedUpdate) {
    TestSigner stranger;
    auto forged = makeItem("44", "1.4.0");
    auto tampered = makeItem("43", "1.3.0", "Honest notes");
    std::string tamperedBlock = signedBlock(tampered, signer);
    // Edits the finished block, so the signature still covers the old notes.
    tamperedBlock.replace(tamperedBlock.find("Honest"), 6, "Sneaky");
    serve(signedBlock(makeItem("40", "0.9.0"), signer) + signedBlock(makeItem("42", "1.2.0"), signer) +
          signedBlock(forged, stranger) + tamperedBlock);
    Updater& updater = start();
    ASSERT_TRUE(updater.isConfigured());
    EXPECT_TRUE(updater.canCheckForUpdates());

    updater.checkForUpdates();
    sim.loop.runPending();
    // The simulated answer takes virtual time, so running only the pending work leaves the check
    // under way; the advance below lets the answer in.
    EXPECT_EQ(presenter.shown, std::vector<std::string>{"checking"});
    // An open session blocks another check.
    EXPECT_FALSE(updater.canCheckForUpdates());

    sim.loop.advance(1);
    EXPECT_EQ(presenter.shown.back(), "update 1.2.0");
    EXPECT_EQ(updater.availableVersion(), "1.2.0");
    EXPECT_TRUE(sim.log.contains("Update 44 is not signed with the feed key; skipped"));
    EXPECT_TRUE(sim.log.contains("Update 43 is not signed with the feed key; skipped"));

    // Choosing the download opens its address; the window closing ends the session.
    presenter.choose(UpdatePresenter::Choice::download);
    sim.loop.runPending();
    EXPECT_EQ(sim.workspace.openedURLs,
              std::vector<std::string>{"https://downloads.example.com/Pierwick-42.zip"});
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    EXPECT_TRUE(updater.canCheckForUpdates());
    ASSERT_EQ(http.requests.size(), 1u);
    // The size limit goes out with the request itself.
    EXPECT_EQ(http.requests[0].maxResponseBytes, UpdateEngine::kMaxFeedBytes);
}

// The same newer item appears three times, never with a signature from the fixture's key. The user
// is told the app is up to date; bad signatures are not shown as an error.
TEST_F(UpdateCheck, AFeedWithOnlyBadSignaturesOffersNothing) {
    TestSigner stranger;
    auto item = makeItem("42", "1.2.0");
    serve(signedBlock(item, stranger) + itemBlock(item, "") + itemBlock(item, "bm90IGEgc2lnbmF0dXJl"));
    Updater& updater = start();
    updater.checkForUpdates();
    sim.loop.advance(1);
    EXPECT_EQ(presenter.shown, (std::vector<std::string>{"checking", "upToDate"}));
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
}

// Takes away one bundle entry at a time in three ways: absent, empty, and a number where text
// belongs. That makes six runs, and in each neither a manual nor a scheduled check may reach the
// network.
TEST_F(UpdateCheck, WithoutKeyOrFeedAddressNothingRuns) {
    for (const char* missing : {"SUPublicEDKey", "SUFeedURL"}) {
        SCOPED_TRACE(missing);
        for (platform::Value value : {platform::Value(), platform::Value(""), platform::Value(7)}) {
            // The old services go before the bundle they were built on is changed.
            services.reset();
            SetUp();
            if (value.isNull())
                sim.bundle.info_.erase(missing);
            else
                sim.bundle.info_[missing] = value;
            serve(signedBlock(makeItem("42", "1.2.0"), signer));
            Updater& updater = start();
            updater.setAutomaticallyChecksForUpdates(true);
            updater.checkForUpdates();
            // Long enough for several scheduled checks to fall due, had a schedule been running.
            sim.loop.advance(3 * UpdateEngine::kCheckInterval);
            EXPECT_FALSE(updater.isConfigured());
            EXPECT_FALSE(updater.canCheckForUpdates());
            EXPECT_TRUE(presenter.shown.empty());
            EXPECT_TRUE(http.requests.empty());
            EXPECT_EQ(updater.availableVersion(), std::nullopt);
        }
    }
}

// The key is well formed but of the wrong kind. The updater still counts as configured, and the
// fault surfaces only when a check starts, as an error shown before any request is sent.
TEST_F(UpdateCheck, AKeyThatIsNoEd25519KeyFailsClosed) {
    sim.bundle.info_["SUPublicEDKey"] = TestSigner(EVP_PKEY_EC).spkiPublicKey();
    serve(signedBlock(makeItem("42", "1.2.0"), signer));
    Updater& updater = start();
    EXPECT_TRUE(updater.isConfigured());
    updater.checkForUpdates();
    sim.loop.advance(1);
    EXPECT_EQ(presenter.shown.back(), "error This copy of Pierwick can't verify updates.");
    EXPECT_TRUE(http.requests.empty());
    presenter.close();
    EXPECT_TRUE(updater.canCheckForUpdates());
}

// Each case breaks one thing in a fresh setup and names the message expected. Too large a feed
// counts as unreachable, a 404 as a server error, and a page that is no feed as unreadable. The
// oversized one passes the limit because `feed()` puts the header in front of kMaxFeedBytes
// characters.
TEST_F(UpdateCheck, NetworkAndFeedFailuresAreShownAndTheCheckCanRunAgain) {
    struct Case {
        std::function<void()> arrange;
        std::string shown;
    };
    const std::string unreachable = "error The update server could not be reached.";
    const Case cases[] = {
        {[&] { sim.bundle.info_["SUFeedURL"] = "https://nowhere.example.com/feed"; }, unreachable},
        {[&] { http.latency = UpdateEngine::kRequestTimeout + 1; }, unreachable},
        {[&] { serve(std::string(UpdateEngine::kMaxFeedBytes, '#')); }, unreachable},
        {[&] { http.route(kFeedUrl, [](auto&) {
                   return platform::HttpResponse{404, {}, "gone", {}};
               }); },
         "error The update server answered with an error."},
        {[&] { http.serve(kFeedUrl, "<html>hotel wifi</html>"); },
         "error The update information could not be read."},
    };
    for (const auto& c : cases) {
        services.reset();
        SetUp();
        // Clears what the previous case recorded and its slow network, so that the cases stay
        // independent.
        presenter = {};
        http.latency = 0.05;
        c.arrange();
        Updater& updater = start();
        updater.checkForUpdates();
        // Runs beyond the request time-out, so that a check which has to wait for it has ended
        // too.
        sim.loop.advance(UpdateEngine::kRequestTimeout + 5);
        EXPECT_EQ(presenter.shown.back(), c.shown);
        // The session lasts until the error window is closed, not just until the error is shown.
        EXPECT_FALSE(updater.canCheckForUpdates());
        presenter.close();
        sim.loop.runPending();
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
}

TEST_F(UpdateCheck, CancellingTheCheckDropsItsAnswer) {
    serve(signedBlock(makeItem("42", "1.2.0"), signer));
    Updater& updater = start();
    updater.checkForUpdates();
    updater.checkForUpdates(); // one session at a time
    // No loop turn is needed before this: the checking window is shown, and `cancel` set, within
    // `checkForUpdates()` itself.
    presenter.cancel();
    sim.loop.advance(1);
    EXPECT_EQ(presenter.shown, std::vector<std::string>{"checking"});
    // The request had already gone out, so cancelling works by ignoring the answer.
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    EXPECT_TRUE(updater.canCheckForUpdates());
}

// Follows one updater through three scheduled checks: an update found with the icon shown, an
// empty feed, then an update found with the icon hidden. The request count rises by one each time.
TEST_F(UpdateCheck, ScheduledChecksAnnounceThroughTheMenuBarIconWhileItIsShown) {
    serve(signedBlock(makeItem("42", "1.2.0 & more"), signer));
    Updater& updater = start();
    services->preferences().showsMenuBarIcon.set(true);
    // Automatic checks are off until somebody turns them on.
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    updater.setAutomaticallyChecksForUpdates(true);

    // The extra 1 leaves time for the answer to arrive, and it carries over into the later
    // advances by a full interval.
    sim.loop.advance(UpdateEngine::kFirstCheckDelay + 1);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(updater.availableVersion(), "1.2.0 & more");
    EXPECT_TRUE(presenter.shown.empty()); // the app announces it, not the framework
    EXPECT_TRUE(updater.canCheckForUpdates());

    // A day later the update is withdrawn: the badge goes.
    serve("");
    sim.loop.advance(UpdateEngine::kCheckInterval);
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(updater.availableVersion(), std::nullopt);

    // With the icon hidden, the framework shows the next one itself.
    services->preferences().showsMenuBarIcon.set(false);
    serve(signedBlock(makeItem("43", "1.3.0"), signer));
    sim.loop.advance(UpdateEngine::kCheckInterval);
    // No "checking" entry comes first: a scheduled check stays quiet until it has something to
    // show.
    EXPECT_EQ(presenter.shown, std::vector<std::string>{"update 1.3.0"});
    presenter.choose(UpdatePresenter::Choice::later);
    sim.loop.runPending();
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    EXPECT_TRUE(sim.workspace.openedURLs.empty());

    // Switching automatic checks off stops the schedule, and the setting is kept.
    updater.setAutomaticallyChecksForUpdates(false);
    sim.loop.advance(3 * UpdateEngine::kCheckInterval);
    // Still the three from before, although three more intervals have passed.
    EXPECT_EQ(http.requests.size(), 3u);
    EXPECT_EQ(services->appDefaults().storedObject(UpdateEngine::kAutomaticChecksKey),
              platform::Value(false));
}

// The time of the last check has to survive in the stored defaults, since only the services are
// rebuilt here and `sim` lives on.
TEST_F(UpdateCheck, TheScheduleResumesFromTheLastCheckAfterARestart) {
    serve("");
    Updater& first = start();
    first.setAutomaticallyChecksForUpdates(true);
    sim.loop.advance(UpdateEngine::kFirstCheckDelay + 1);
    ASSERT_EQ(http.requests.size(), 1u);

    services.reset();
    sim.loop.advance(UpdateEngine::kCheckInterval / 2);
    Updater& second = start();
    EXPECT_TRUE(second.automaticallyChecksForUpdates());
    // With the first check at time D and an interval of I, the clock now reads D + 1 + I/2 + I/2 -
    // 120 = D + I - 119, just short of due. The next advance of 240 takes it to D + I + 121, and
    // the second request appears. Counting a full interval from the restart would still give one
    // request there.
    sim.loop.advance(UpdateEngine::kCheckInterval / 2 - 120);
    EXPECT_EQ(http.requests.size(), 1u);
    sim.loop.advance(240);
    EXPECT_EQ(http.requests.size(), 2u);
}

} // namespace
