#pragma once
// The widget a Dock preview shows between its header and its window tiles: the now-playing widget
// of one music player, or the calendar. Equal when the same kind with the same player.

#include "MusicPlayer.h"

namespace pierwick {

struct PreviewWidget {
    enum class Kind { nowPlaying, calendar };
    Kind kind = Kind::calendar;
    MusicPlayer player = MusicPlayer::music; // only for nowPlaying

    static PreviewWidget nowPlaying(MusicPlayer p) { return {Kind::nowPlaying, p}; }
    static PreviewWidget calendar() { return {Kind::calendar, MusicPlayer::music}; }

    bool operator==(const PreviewWidget& o) const {
        return kind == o.kind && (kind == Kind::calendar || player == o.player);
    }
};

} // namespace pierwick
