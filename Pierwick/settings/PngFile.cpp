/*
 * Checks a PNG's container without decoding any pixels. isWhole reads the file into memory and
 * walks its chunks, using bigEndian for the stored numbers and crc32 for each checksum. The first
 * mismatch ends the walk with false, and only a well-placed end chunk gives true.
 */
#include "PngFile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pierwick::PngFile {

namespace {

// Returns the raw register without the final inversion, so the caller must XOR with 0xFFFFFFFF
// before comparing. The table is built once, on the first call.
std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// The casts come before the shifts because a byte promotes to signed int, where a high byte
// shifted by 24 would not fit.
std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

bool isWhole(const std::string& path) {
    static constexpr std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before reading, so an oversized file is never loaded.
    if (ec || size > kMaxBytes || !std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin())) return false;
    bool sawData = false;
    for (std::size_t at = signature.size(); at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndian(&bytes[at]);
        // The loop condition guarantees at + 12 fits, so this subtraction cannot wrap, and a huge
        // length is refused before it is used as an offset.
        if (length > bytes.size() - at - 12) return false; // cut short
        const unsigned char* type = &bytes[at + 4];
        // The checksum covers the type and the data but not the length field: a 13-byte header
        // chunk sums 17 bytes.
        if ((crc32(type, length + 4) ^ 0xFFFFFFFFu) != bigEndian(type + 4 + length)) return false;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        const bool first = at == signature.size();
        // Refuses both a file that starts with another chunk and a second header later on.
        if (first != (name == "IHDR")) return false;
        if (first && (length != 13 || bigEndian(type + 4) == 0 || bigEndian(type + 8) == 0)) return false;
        sawData = sawData || name == "IDAT";
        // The 12 is length, type and checksum at four bytes each: after the signature at 8, a
        // 13-byte header leads to 33.
        at += 12 + length;
        // Bytes after the end chunk make the file fail too.
        if (name == "IEND") return sawData && at == bytes.size();
    }
    return false;
}

} // namespace pierwick::PngFile
