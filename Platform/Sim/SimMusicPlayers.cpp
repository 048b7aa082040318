/*
 * Plays the part of two scriptable music players by recognising a fixed set of script texts. A
 * script made here hands its source to run, which records it, strips a time-out block, picks the
 * player named in the tell line and passes the remainder to answer. That compares the remainder
 * with known wordings and reads or changes the player's state. Script commands that alter
 * playback, and the test-facing calls, end in postState, which sends the matching notification;
 * volume changes send none. An empty optional means the script failed, while an empty Value means
 * it succeeded without a result.
 */
#include "SimMusicPlayers.h"

#include <algorithm>
#include <charconv>

namespace pierwick::sim {

using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

namespace {

// Strips the prefix only on a match and otherwise leaves the text as it was, so callers can try
// one wording after another on the same view.
bool consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// A whole text that is a signed decimal integer.
std::optional<int> integer(std::string_view text) {
    int value = 0;
    // The end check refuses trailing characters, so "12x" is no number; "-5" is accepted, but "+5"
    // and " 5" are not, since from_chars takes neither a plus sign nor leading spaces.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

} // namespace

class SimMusicPlayers::SimScript final : public platform::Scripting::Script {
  public:
    SimScript(SimMusicPlayers& players, std::string source) : players_(players), source_(std::move(source)) {}
    std::optional<Value> execute() override {
        // Counts one compilation per script object, on its first execution and even if the run
        // then fails; repeated executions add to executed but not to compilations.
        if (!compiled_) {
            compiled_ = true;
            ++players_.compilations;
        }
        return players_.run(source_);
    }

  private:
    SimMusicPlayers& players_;
    std::string source_;
    bool compiled_ = false;
};

SimMusicPlayers::SimMusicPlayers(SimDesktop& desktop, SimNotifications& notifications)
    : desktop_(desktop), notifications_(notifications) {
    // These two entries are the whole map: player() looks up with at(), so another identifier
    // throws.
    players_[kMusic].scriptName = "Music";
    players_[kMusic].notification = "com.apple.Music.playerInfo";
    players_[kSpotify].scriptName = "Spotify";
    players_[kSpotify].notification = "com.spotify.client.PlaybackStateChanged";
}

SimApp SimMusicPlayers::application(const std::string& bundleIdentifier) {
    SimApp app;
    app.bundleIdentifier = bundleIdentifier;
    app.name = bundleIdentifier == kMusic ? "Music" : "Spotify";
    app.bundlePath = "/Applications/" + app.name + ".app";
    app.executablePath = app.bundlePath + "/Contents/MacOS/" + app.name;
    return app;
}

// Only empty source is refused here; text that no player understands fails when executed. The
// script keeps a reference to this object, which must outlive it.
std::shared_ptr<platform::Scripting::Script> SimMusicPlayers::makeScript(const std::string& source) {
    if (source.empty()) return nullptr;
    return std::make_shared<SimScript>(*this, source);
}

std::optional<Value> SimMusicPlayers::run(const std::string& source) {
    // Recorded before any parsing, so failing scripts are listed too, with their time-out block
    // intact.
    executed.push_back(source);
    std::string_view body = source;
    // A time-out block around the script limits how long each command waits; the players here
    // answer at once or, when they hang, never.
    if (consume(body, "with timeout of ")) {
        auto line = body.find(" seconds\n");
        constexpr std::string_view end = "\nend timeout";
        if (line == std::string_view::npos || !body.ends_with(end)) return std::nullopt;
        // The 9 is the length of " seconds\n". From "5 seconds\nX\nend timeout", 23 characters
        // with the match at 1, this keeps 23 - 1 - 9 - 12 = 1 character from offset 10: "X". The
        // number of seconds is not read.
        body = body.substr(line + 9, body.size() - line - 9 - end.size());
    }
    for (auto& [identifier, player] : players_) {
        std::string_view rest = body;
        // Each player is tried on a fresh copy of the body. The closing quote is part of the
        // prefix, so the name must match in full.
        if (!consume(rest, "tell application \"" + player.scriptName + "\"")) continue;
        SimApp* app = desktop_.appWithBundleIdentifier(identifier);
        if (!app || app->terminated || player.hangs) return std::nullopt;
        return answer(player, identifier, std::string(rest));
    }
    return std::nullopt;
}

std::optional<Value> SimMusicPlayers::answer(Player& player, const std::string& identifier,
                                             const std::string& body) {
    std::string_view rest = body;
    const Track* track = player.track();
    // The comparison is literal, down to indentation and line breaks: a change to the sender's
    // script text has to be made here as well, or the script fails.
    if (rest == "\n    if player state is stopped then return {\"stopped\"}"
                "\n    set t to current track"
                "\n    return {player state as text, name of t, artist of t, album of t, sound volume}"
                "\nend tell") {
        if (player.state == "stopped" || !track) return Value(ValueArray{Value("stopped")});
        return Value(ValueArray{Value(player.state), Value(track->title), Value(track->artist),
                                Value(track->album), Value(std::int64_t{player.volume})});
    }
    if (consume(rest, " to set sound volume to ")) {
        auto volume = integer(rest);
        if (!volume) return std::nullopt;
        // Out-of-range volumes are clamped rather than refused: 130 becomes 100 and -5 becomes 0.
        player.volume = std::clamp(*volume, 0, 100);
        return Value();
    }
    if (consume(rest, "\n    set sound volume to ((sound volume) + (")) {
        constexpr std::string_view end = "))\nend tell";
        if (!rest.ends_with(end)) return std::nullopt;
        auto steps = integer(rest.substr(0, rest.size() - end.size()));
        if (!steps) return std::nullopt;
        // A relative step is clamped after the addition: 95 with a step of 10 gives 100, and 5
        // with -10 gives 0.
        player.volume = std::clamp(player.volume + *steps, 0, 100);
        return Value();
    }
    if (rest == " to playpause") {
        // Without a current track, a stopped player stays stopped, yet the notification still goes
        // out.
        if (player.state == "playing")
            player.state = "paused";
        else if (track)
            player.state = "playing";
        postState(identifier);
        return Value();
    }
    if (rest == " to next track" || rest == " to previous track") {
        if (player.queue.empty()) return std::nullopt;
        const std::size_t n = player.queue.size();
        // Both directions wrap round the queue: with three tracks, next from 2 gives 0 and
        // previous from 0 gives (0 + 3 - 1) % 3 = 2. Adding n first keeps the unsigned index from
        // going below zero. The player state is untouched, so a paused player stays paused.
        player.current = rest == " to next track" ? (player.current + 1) % n : (player.current + n - 1) % n;
        player.position = 0;
        postState(identifier);
        return Value();
    }
    if (rest == " to get artwork url of current track" && identifier == kSpotify) {
        if (!track || track->artworkURL.empty()) return std::nullopt;
        return Value(track->artworkURL);
    }
    if (rest == " to get raw data of artwork 1 of current track" && identifier == kMusic) {
        if (!track || track->artwork.empty()) return std::nullopt;
        return Value(track->artwork);
    }
    return std::nullopt;
}

void SimMusicPlayers::play(const std::string& identifier, std::vector<Track> queue, std::size_t index) {
    Player& p = player(identifier);
    p.queue = std::move(queue);
    p.current = index;
    p.position = 0;
    // An empty queue or an index past its end leaves no current track, so the player ends up
    // stopped.
    p.state = p.track() ? "playing" : "stopped";
    postState(identifier);
}

void SimMusicPlayers::pause(const std::string& identifier) {
    Player& p = player(identifier);
    if (p.state == "playing") p.state = "paused";
    postState(identifier);
}

void SimMusicPlayers::stop(const std::string& identifier) {
    // The queue and current track are kept, so a later playpause script starts the same track
    // again.
    player(identifier).state = "stopped";
    postState(identifier);
}

void SimMusicPlayers::postState(const std::string& identifier) {
    const Player& p = player(identifier);
    ValueDict info;
    const Track* track = p.track();
    if (p.state == "stopped" || !track) {
        info["Player State"] = Value("Stopped");
    } else {
        // Notifications capitalise the state, whereas script answers use the lower-case text held
        // in the player. A stopped player's notification carries no track keys.
        info["Player State"] = Value(p.state == "playing" ? "Playing" : "Paused");
        info["Name"] = Value(track->title);
        info["Artist"] = Value(track->artist);
        info["Album"] = Value(track->album);
    }
    notifications_.post(p.notification, info);
}

} // namespace pierwick::sim
