#pragma once
// Reading a file whole and listing a folder, where the file or folder may go away while it is read:
// /proc's entries go with their process.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace pierwick::test {

// What is left to read of `in`; empty when it cannot be read. A /proc entry that goes away while it
// is read (its process ended, a descriptor closed meanwhile) makes the stream library throw: that
// reads as empty too.
inline std::string readAll(std::ifstream& in) {
    try {
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// The file's bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return readAll(in);
}

// The folder's entries, those listed before any error: a /proc folder can go with its process while
// it is walked.
inline std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    return out;
}

} // namespace pierwick::test
