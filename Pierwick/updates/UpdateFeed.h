#pragma once
// The update feed: the list of released builds that the update check reads.
//
// The feed is UTF-8 text, one entry a line. The first line is "pierwick-update-feed 1". Blank lines
// and lines starting with "#" are skipped. Each update is a block:
//
//   item
//   version 42                       the build number (digits and dots), compared with CFBundleVersion
//   shortVersion 1.2.0               the version shown to people
//   url https://example.com/Pierwick-1.2.0.zip    where the build is downloaded (http or https)
//   length 12345678                  the download's size in bytes
//   notes Faster previews.\nFewer crashes.        release notes; "\n" is a line break, "\\" a backslash
//   signature <base64>               Ed25519 signature of the item's signed text (below)
//   end
//
// A key and its value are separated by the first space. Unknown keys are ignored. An item that
// lacks a field, repeats one, or has a malformed value is dropped (the rest of the feed still counts).
// The signed text of an item is "pierwick-update-item 1\n" followed by version, shortVersion, url,
// length (decimal) and notes, each written as "<byte count>:<bytes>\n"; the signature is made with
// the private key that belongs to the app's SUPublicEDKey.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pierwick {

class UpdateFeed {
  public:
    static constexpr const char* kHeader = "pierwick-update-feed 1";
    // Field limits: a longer value drops its item.
    static constexpr std::size_t kMaxVersionBytes = 32;
    static constexpr std::size_t kMaxShortVersionBytes = 64;
    static constexpr std::size_t kMaxUrlBytes = 2048;
    static constexpr std::size_t kMaxNotesBytes = 64 * 1024;

    struct Item {
        std::string version;
        std::string shortVersion;
        std::string url;
        std::int64_t length = 0;
        std::string notes;
        std::string signature;

        // The exact bytes that `signature` signs.
        std::string signedText() const;
    };

    struct Parsed {
        std::vector<Item> items;
        // One line per dropped item: its line number and why.
        std::vector<std::string> problems;
    };

    // Reads a feed; empty when the text is not a feed at all (wrong or missing header).
    static std::optional<Parsed> parse(std::string_view text);

    // Compares dotted build numbers by their numeric parts ("1.10" > "1.9", "2" == "2.0").
    // Negative, zero or positive as a <, == or > b.
    static int compareVersions(std::string_view a, std::string_view b);
};

} // namespace pierwick
