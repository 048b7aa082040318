/*
 * Checks how the now-playing service turns player scripts, notifications and downloads into cached
 * track information. The first tests compare script texts and parse replies without any scene. The
 * others build a PlayersScene, act on the simulated players or on the service, and advance the
 * virtual loop so that queued scripts, notifications and HTTP answers take effect before the
 * caches are read. The info cache holds one entry per player, while the artwork cache is keyed by
 * track, so a picture can outlive the entry that asked for it.
 */
#include "PlayersScene.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDict;
using Command = NowPlayingService::Command;

// The expected strings are literal, so a changed space, line break or quote fails. The list
// returned by the poll script is also a contract with Track::fromReply, which takes the five items
// in this order: state, title, artist, album, volume. A stopped player answers with a single item
// instead.
TEST(NowPlayingScripts, TextsAreExactlyWhatThePlayersAreSent) {
    EXPECT_EQ(NowPlayingService::pollScript(MusicPlayer::spotify),
              "tell application \"Spotify\"\n"
              "    if player state is stopped then return {\"stopped\"}\n"
              "    set t to current track\n"
              "    return {player state as text, name of t, artist of t, album of t, sound volume}\n"
              "end tell");
    EXPECT_EQ(NowPlayingService::commandScript(Command::playPause, MusicPlayer::music),
              "tell application \"Music\" to playpause");
    EXPECT_EQ(NowPlayingService::commandScript(Command::previous, MusicPlayer::spotify),
              "tell application \"Spotify\" to previous track");
    EXPECT_EQ(NowPlayingService::volumeScript(40, MusicPlayer::spotify),
              "tell application \"Spotify\" to set sound volume to 40");
    // The step keeps its own parentheses, so a negative one reads "+ (-3)" and the same template
    // serves both directions.
    EXPECT_EQ(NowPlayingService::relativeVolumeScript(-3, MusicPlayer::music),
              "tell application \"Music\"\n    set sound volume to ((sound volume) + (-3))\nend tell");
    EXPECT_EQ(NowPlayingService::relativeVolumeScript(3, MusicPlayer::music),
              "tell application \"Music\"\n    set sound volume to ((sound volume) + (3))\nend tell");
    // Later tests compare executed scripts in this wrapped form, because the runner puts the
    // timeout around the text before the player sees it.
    EXPECT_EQ(ScriptRunner::wrapped("x"), "with timeout of 2 seconds\nx\nend timeout");
    EXPECT_EQ(fromRaw<Command>("next track"), Command::next);
    // Raw values are matched exactly: the capital N alone makes the command unknown, and the
    // result is empty rather than a nearest match.
    EXPECT_EQ(fromRaw<Command>("Next track"), std::nullopt);
    EXPECT_EQ(fromRaw<MusicPlayer>("com.spotify.client"), MusicPlayer::spotify);
    EXPECT_EQ(fromRaw<MusicPlayer>("com.apple.music"), std::nullopt);
}

// Fewer than five items means no track, whatever the state says. Surplus items are ignored, and an
// item of the wrong type costs that one field, not the whole reply.
TEST(NowPlayingScripts, PollRepliesOfFewerThanFiveItemsAreNoTrack) {
    auto reply = [](ValueArray items) {
        return NowPlayingService::Track::fromReply(Value(std::move(items)));
    };
    EXPECT_FALSE(reply({Value("stopped")}));
    // Four items, one short of a full reply, so even a "playing" state gives no track.
    EXPECT_FALSE(reply({Value("playing"), Value("a"), Value("b"), Value("c")}));
    // A bare text is refused as well, since the reply has to be a list.
    EXPECT_FALSE(NowPlayingService::Track::fromReply(Value("playing")));
    auto six = reply({Value("paused"), Value("T"), Value(7), Value("Al"), Value(33), Value("extra")});
    ASSERT_TRUE(six);
    EXPECT_EQ(six->state, "paused");
    EXPECT_EQ(six->title, "T");
    EXPECT_EQ(six->artist, ""); // not a text
    EXPECT_EQ(six->volume, 33);
}

TEST(NowPlayingNotifications, BuildOnTheCachedStateAndKeepWhatTheyDoNotCarry) {
    PlayersScene s;
    // Carries a state but no texts, and nothing is cached for Music yet, so the entry starts from
    // defaults.
    s.p.notifications.post(NowPlayingService::kMusicNotification, {{"Player State", Value("Playing")}});
    s.p.loop.advance(0);
    NowPlayingInfo first = s.service.infoCache().at(MusicPlayer::music);
    EXPECT_TRUE(first.isPlaying);
    // The key joins title, artist and album with bars, so three empty texts leave just the two
    // separators.
    EXPECT_EQ(first.trackKey(), "||");
    // A notification brings no volume, so a player not yet polled shows the default of 50.
    EXPECT_EQ(first.volume, 50);

    // Both notifications are posted before the loop runs, so the second has to build on the result
    // of the first. It lacks name and artist, which stay "Song" and "Band", and adds "LP", giving
    // "Song|Band|LP".
    s.p.notifications.post(
        NowPlayingService::kMusicNotification,
        {{"Player State", Value("Playing")}, {"Name", Value("Song")}, {"Artist", Value("Band")}});
    s.p.notifications.post(NowPlayingService::kMusicNotification,
                           {{"Player State", Value("Paused")}, {"Album", Value("LP")}});
    s.p.loop.advance(0);
    NowPlayingInfo paused = s.service.infoCache().at(MusicPlayer::music);
    EXPECT_FALSE(paused.isPlaying);
    EXPECT_EQ(paused.trackKey(), "Song|Band|LP");

    // No state, or no user info at all: not playing, texts kept.
    s.p.notifications.post(NowPlayingService::kMusicNotification, {{"Player State", Value("Playing")}});
    // The Playing notification just before gives this one something to undo. Without it the entry
    // would still be paused from the step above, and the false below would prove nothing.
    s.p.notifications.post(NowPlayingService::kMusicNotification);
    s.p.loop.advance(0);
    EXPECT_FALSE(s.service.infoCache().at(MusicPlayer::music).isPlaying);
    EXPECT_EQ(s.service.infoCache().at(MusicPlayer::music).title, "Song");

    // "Stopped" removes the entry and still reports, with or without an entry.
    s.changes.clear();
    s.p.notifications.post(NowPlayingService::kMusicNotification, {{"Player State", Value("Stopped")}});
    s.p.notifications.post(NowPlayingService::kSpotifyNotification, {{"Player State", Value("Stopped")}});
    s.p.loop.advance(0);
    EXPECT_FALSE(s.service.infoCache().count(MusicPlayer::music));
    // Spotify had no entry to remove and is reported all the same, in the order of posting.
    EXPECT_EQ(s.changes, (std::vector<MusicPlayer>{MusicPlayer::music, MusicPlayer::spotify}));
}

TEST(NowPlayingPoll, ReadsThePlayerAndForgetsItWhenStopped) {
    PlayersScene s;
    EXPECT_FALSE(s.fetch(MusicPlayer::music)); // not running: no script at all
    EXPECT_TRUE(s.players.executed.empty());

    // Still launching counts as not running.
    auto launching = sim::SimMusicPlayers::application(PlayersScene::kMusic);
    // isRunning needs a finished launch as well as a process, so a player still starting up is not
    // sent scripts.
    launching.finishedLaunching = false;
    const int pid = s.p.workspace.launch(launching);
    EXPECT_FALSE(s.service.isRunning(MusicPlayer::music));
    s.p.workspace.finishLaunching(pid);
    EXPECT_TRUE(s.service.isRunning(MusicPlayer::music));
    // Ends this first process, so the launch below starts from a player that is not running.
    s.p.workspace.quit(pid);
    s.p.loop.advance(0);

    s.launch(PlayersScene::kMusic);
    s.players.play(PlayersScene::kMusic, {PlayersScene::track("One"), PlayersScene::track("Two")});
    s.players.player(PlayersScene::kMusic).volume = 64;
    // Polling goes through the script, so it brings the volume of 64, which a notification would
    // not carry.
    auto info = s.fetch(MusicPlayer::music);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isPlaying);
    EXPECT_EQ(info->title, "One");
    EXPECT_EQ(info->volume, 64);
    EXPECT_EQ(s.service.cachedInfo(MusicPlayer::music)->title, "One");

    // The same script text is compiled once for the run.
    const int compiled = s.players.compilations;
    s.fetch(MusicPlayer::music);
    EXPECT_EQ(s.players.compilations, compiled);

    s.players.stop(PlayersScene::kMusic);
    // A poll that finds the player stopped gives no information and also drops the entry that the
    // earlier poll left.
    EXPECT_FALSE(s.fetch(MusicPlayer::music));
    EXPECT_FALSE(s.service.infoCache().count(MusicPlayer::music));

    // A player that quit without a word keeps its entry, hidden while it is not running.
    s.players.play(PlayersScene::kMusic, {PlayersScene::track("Three")});
    // No poll is made here: the notification sent by play is enough to fill the entry again.
    s.p.loop.advance(0);
    ASSERT_TRUE(s.service.cachedInfo(MusicPlayer::music));
    s.p.desktop.terminateApp(s.p.desktop.appWithBundleIdentifier(PlayersScene::kMusic)->pid);
    // infoCache is the raw store, while cachedInfo also asks whether the player is running. The
    // entry therefore survives in the first and is hidden by the second.
    EXPECT_TRUE(s.service.infoCache().count(MusicPlayer::music));
    EXPECT_FALSE(s.service.cachedInfo(MusicPlayer::music));
}

TEST(NowPlayingCommands, VolumeIsClampedAndCoalescedWhileTheQueueIsBusy) {
    PlayersScene s;
    s.launch(PlayersScene::kSpotify);
    s.players.play(PlayersScene::kSpotify, {PlayersScene::track("A")});
    s.p.loop.advance(0);

    // Volumes are held within 0 to 100 before the script is written: 150 arrives as 100, and -5
    // below arrives as 0.
    s.service.setVolume(150, MusicPlayer::spotify);
    s.p.loop.advance(0);
    EXPECT_EQ(s.players.player(PlayersScene::kSpotify).volume, 100);
    s.service.setVolume(-5, MusicPlayer::spotify);
    s.p.loop.advance(0);
    EXPECT_EQ(s.players.player(PlayersScene::kSpotify).volume, 0);
    // The service also writes the clamped volume to its own entry, so readers need not wait for
    // another poll.
    EXPECT_EQ(s.service.infoCache().at(MusicPlayer::spotify).volume, 0);

    s.players.executed.clear();
    // With the queue held, none of the ten volume requests can start, so each newer value replaces
    // the one still waiting. Of 10, 20 and so on up to 100, just 100 is sent.
    s.queue.hold();
    for (int v = 10; v <= 100; v += 10)
        s.service.setVolume(v, MusicPlayer::spotify);
    s.service.send(Command::next, MusicPlayer::spotify);
    s.queue.release();
    s.p.loop.advance(0);
    // One volume script, the newest, then the command.
    ASSERT_GE(s.players.executed.size(), 2u);
    EXPECT_EQ(s.players.executed[0],
              ScriptRunner::wrapped(NowPlayingService::volumeScript(100, MusicPlayer::spotify)));
    EXPECT_EQ(s.players.executed[1],
              ScriptRunner::wrapped(NowPlayingService::commandScript(Command::next, MusicPlayer::spotify)));
    EXPECT_EQ(s.players.player(PlayersScene::kSpotify).volume, 100);

    // Relative steps: 0 sends nothing, nor does a player that is not running.
    s.players.executed.clear();
    s.service.adjustVolume(MusicPlayer::spotify, 0);
    // Music was not launched in this scene, so this step and the command after it are dropped
    // before they reach the queue.
    s.service.adjustVolume(MusicPlayer::music, 3);
    s.service.send(Command::playPause, MusicPlayer::music);
    s.p.loop.advance(0);
    EXPECT_TRUE(s.players.executed.empty());
    s.service.adjustVolume(MusicPlayer::spotify, -3);
    s.p.loop.advance(0);
    // The relative step is worked out by the player from its own volume: 100 + (-3) = 97.
    EXPECT_EQ(s.players.player(PlayersScene::kSpotify).volume, 97);
}

TEST(NowPlayingArtwork, MusicCoverComesFromThePlayerAndIsCachedByTrack) {
    PlayersScene s;
    s.launch(PlayersScene::kMusic);
    auto song = PlayersScene::track("Song");
    // The picture has to be on the track before it plays, because the notification from play is
    // what starts the cover request.
    song.artwork = TestPictures::bytes(30, 20);
    s.players.play(PlayersScene::kMusic, {song});
    s.p.loop.advance(1);
    auto info = s.service.infoCache().at(MusicPlayer::music);
    ASSERT_TRUE(info.artwork);
    EXPECT_EQ(info.artwork->width, 30);
    EXPECT_EQ(s.changes.size(), 2u); // the notification, then the picture

    // Later notifications of the same track carry the cached picture without a script.
    s.players.executed.clear();
    s.players.pause(PlayersScene::kMusic);
    s.p.loop.advance(1);
    // Compares the picture handles, so the same decoded picture has to come back and not an equal
    // copy.
    EXPECT_EQ(s.service.infoCache().at(MusicPlayer::music).artwork, info.artwork);
    EXPECT_TRUE(s.players.executed.empty());
}

// The limit is checked by emptying, not by dropping the oldest entry. Fifty-one pictures may stay;
// the fifty-second clears them all, the playing track's included, and is then the only one left.
TEST(NowPlayingArtwork, CacheIsEmptiedWholeBeyondFiftyOnePictures) {
    PlayersScene s;
    s.launch(PlayersScene::kMusic);
    auto song = PlayersScene::track("Song");
    song.artwork = TestPictures::bytes(2, 2);
    s.players.play(PlayersScene::kMusic, {song});
    s.p.loop.advance(1);
    // The keys have to differ, because a repeated key would not add an entry. Any key will do,
    // since the picture comes from the playing track.
    for (int i = 0; i < 50; ++i) // with the playing track's: 51
        s.service.fetchArtwork(MusicPlayer::music, "key" + std::to_string(i), [](auto) {});
    s.p.loop.advance(1);
    // Stops the test here if the cache was emptied too early, which would make the size of 1 below
    // meaningless.
    ASSERT_EQ(s.service.artworkCache().size(), 51u);
    s.service.fetchArtwork(MusicPlayer::music, "one more", [](auto) {});
    s.p.loop.advance(1);
    ASSERT_EQ(s.service.artworkCache().size(), 1u);
    EXPECT_TRUE(s.service.artworkCache().count("one more"));
}

// Spotify reports an address; only an https address is fetched, and only a successful answer of
// bounded size that decodes to a picture of bounded size becomes the cover.
TEST(NowPlayingArtwork, SpotifyCoverIsDownloadedOnlyWhenSafe) {
    // `requested` tells whether the address may reach the HTTP client at all, and `pictured`
    // whether the answer becomes the cover. A case with the first true and the second false is
    // refused after the download.
    struct Case {
        const char* name;
        std::string address;
        int status;
        std::string body;
        bool requested;
        bool pictured;
    };
    // The bytes are "PIC 64 64", nine characters. Both temporaries live until the end of this
    // declaration, by which time the string has copied them.
    const std::string ok(reinterpret_cast<const char*>(TestPictures::bytes(64, 64).data()),
                         TestPictures::bytes(64, 64).size());
    // The refused addresses are paired with an answer that would succeed, so the address alone
    // keeps them out. Likewise "error page" carries a good picture and fails on its status of 404.
    const Case cases[] = {
        {"https", "https://i.scdn.co/image/ab67", 200, ok, true, true},
        {"plain http", "http://i.scdn.co/image/ab67", 200, ok, false, false},
        {"local file", "file:///etc/passwd", 200, ok, false, false},
        {"no host", "https:///x", 200, ok, false, false},
        {"blank inside", "https://i.scdn.co/a b", 200, ok, false, false},
        {"error page", "https://i.scdn.co/image/gone", 404, ok, true, false},
        {"not a picture", "https://i.scdn.co/image/html", 200, "<html>", true, false},
        {"huge picture", "https://i.scdn.co/image/huge", 200, "PIC 100000 100000", true, false},
        {"too many bytes", "https://i.scdn.co/image/big", 200,
         std::string(NowPlayingService::kMaxArtworkBytes + 1, 'x'), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, so that the request list and the caches start empty.
        PlayersScene s;
        s.launch(PlayersScene::kSpotify);
        auto song = PlayersScene::track("Song");
        song.artworkURL = c.address;
        // The route is registered for refused addresses too, so a request that should not have
        // been made would be answered and recorded.
        s.http.route(c.address, [&c](const platform::HttpRequest&) {
            platform::HttpResponse r;
            r.status = c.status;
            r.body = c.body;
            return r;
        });
        s.players.play(PlayersScene::kSpotify, {song});
        s.p.loop.advance(1);
        EXPECT_EQ(!s.http.requests.empty(), c.requested);
        if (c.requested) {
            // The size limit travels with the request itself, so the client knows it before the
            // body is read.
            EXPECT_EQ(s.http.requests[0].maxResponseBytes, NowPlayingService::kMaxArtworkBytes);
        }
        // The entry has to exist in each case, since at() throws otherwise: a failed cover costs
        // the picture, not the track.
        EXPECT_EQ(s.service.infoCache().at(MusicPlayer::spotify).artwork != nullptr, c.pictured);
        // Failures leave nothing in the artwork cache, not even an empty entry.
        EXPECT_EQ(s.service.artworkCache().size(), c.pictured ? 1u : 0u);
    }
}

TEST(NowPlayingArtwork, LateCoverDoesNotLandOnTheNextTrack) {
    PlayersScene s;
    s.launch(PlayersScene::kSpotify);
    auto first = PlayersScene::track("First");
    first.artworkURL = "https://i.scdn.co/image/first";
    s.http.serve(first.artworkURL, "PIC 8 8");
    // Two seconds is longer than the one second that passes before the track changes, so both
    // downloads are still under way at that point.
    s.http.latency = 2;
    s.players.play(PlayersScene::kSpotify, {first, PlayersScene::track("Second")});
    s.p.loop.advance(0.5);
    // A poll starts a download too, then the player moves on before either arrives.
    s.service.fetch(MusicPlayer::spotify, [](auto) {});
    s.p.loop.advance(0.5);
    s.service.send(Command::next, MusicPlayer::spotify);
    s.p.loop.advance(5);
    const NowPlayingInfo& now = s.service.infoCache().at(MusicPlayer::spotify);
    EXPECT_EQ(now.title, "Second");
    // Second has no artwork address of its own, so a picture here could only be First's.
    EXPECT_FALSE(now.artwork);
    // The late picture is not wasted: it is stored under the key of the track it was requested
    // for.
    EXPECT_TRUE(s.service.artworkCache().count("First|Artist|Album"));
}

} // namespace
} // namespace pierwick::test
