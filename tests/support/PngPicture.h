#pragma once
// Small PNG files for tests: a whole 16 × 16 picture, or one whose chunks and checksums are all right
// but whose compressed pixel data does not inflate.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pierwick::test {

enum class PngPixels { decode, damaged };

inline void writePng(const std::filesystem::path& path, PngPixels pixels = PngPixels::decode) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        const auto length = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(length >> shift));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(crc >> shift));
    };
    constexpr unsigned side = 16;
    chunk("IHDR", {0, 0, 0, side, 0, 0, 0, side, 8, 6, 0, 0, 0}); // 8-bit RGBA
    std::vector<unsigned char> rows;
    for (unsigned y = 0; y < side; ++y) {
        rows.push_back(0); // no filter
        for (unsigned x = 0; x < side; ++x) rows.insert(rows.end(), {0x20, 0x60, 0xC0, 0xFF});
    }
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    if (pixels == PngPixels::damaged)
        for (std::size_t i = 2; i < packed.size(); ++i) packed[i] = 0xFF; // the zlib header stays; the blocks are gone
    chunk("IDAT", packed);
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

} // namespace pierwick::test
