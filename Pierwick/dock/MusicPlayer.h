#pragma once
// The two music players whose playback the Dock preview shows and controls. Stored and matched by
// the player's bundle identifier; scripts address the application by its script name.

#include "Pierwick/core/TextEnum.h"

#include "Platform/Workspace.h"

#include <string_view>

namespace pierwick {

enum class MusicPlayer { music, spotify };

template <> struct EnumNames<MusicPlayer> {
    static constexpr std::array<std::string_view, 2> names = {"com.apple.Music", "com.spotify.client"};
};

// The name by which scripts address the player's application ("Music", "Spotify").
constexpr std::string_view scriptName(MusicPlayer player) {
    return player == MusicPlayer::music ? "Music" : "Spotify";
}

// True when an application with the player's bundle identifier runs (and has finished launching:
// the workspace lists an application only once it has).
bool isRunning(MusicPlayer player, platform::Workspace& workspace);

} // namespace pierwick
