#pragma once
// Update feeds written for tests, with items signed by a TestSigner.

#include "Pierwick/updates/UpdateFeed.h"
#include "TestSigner.h"

#include <string>

namespace pierwick::test {

inline UpdateFeed::Item makeItem(std::string version, std::string shortVersion,
                                 std::string notes = "Faster.") {
    UpdateFeed::Item item;
    item.version = std::move(version);
    item.shortVersion = std::move(shortVersion);
    item.url = "https://downloads.example.com/Pierwick-" + item.version + ".zip";
    item.length = 1234567;
    item.notes = std::move(notes);
    return item;
}

// The item's block, signed by `signer` (the signature of the item as given, before any later edit).
inline std::string itemBlock(const UpdateFeed::Item& item, const std::string& signature) {
    std::string notes;
    for (char c : item.notes) {
        if (c == '\n')
            notes += "\\n";
        else if (c == '\\')
            notes += "\\\\";
        else
            notes += c;
    }
    return "item\nversion " + item.version + "\nshortVersion " + item.shortVersion + "\nurl " + item.url +
           "\nlength " + std::to_string(item.length) + "\nnotes " + notes + "\nsignature " + signature +
           "\nend\n";
}

inline std::string signedBlock(const UpdateFeed::Item& item, const TestSigner& signer) {
    return itemBlock(item, signer.sign(item.signedText()));
}

inline std::string feed(const std::string& blocks) {
    return std::string(UpdateFeed::kHeader) + "\n" + blocks;
}

} // namespace pierwick::test
