#pragma once
// What one music player is playing, as the now-playing widget shows it.

#include "Platform/Picture.h"

#include <memory>
#include <string>

namespace pierwick {

struct NowPlayingInfo {
    bool isPlaying = false;
    std::string title;
    std::string artist;
    std::string album;
    int volume = 50; // 0 to 100
    // The cover picture; pictures compare by identity (the same picture object).
    std::shared_ptr<const platform::Picture> artwork;

    bool operator==(const NowPlayingInfo&) const = default;

    // The track's key in the artwork cache: title, artist and album joined by "|".
    std::string trackKey() const { return title + "|" + artist + "|" + album; }
};

} // namespace pierwick
