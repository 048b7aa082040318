#pragma once
// Small PNG files for tests: a whole 16 × 16 picture (true colour, or palette), or one whose chunks and
// checksums are all right but that no decoder can draw.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pierwick::test {

enum class PngPixels {
    decode,    // 8-bit RGBA, its data in one chunk
    splitData, // the same data in two chunks, one after the other
    palette,   // 8-bit palette indices after a PLTE chunk
    damaged,   // the compressed data does not inflate
    paletteWithoutPLTE,
    dataSplitByAChunk, // a text chunk between the two chunks of data
    unknownAncillary,  // a chunk no decoder knows, named as one it may skip (lower-case first letter)
    unknownCritical,   // a chunk no decoder knows, named as one it must understand (capital first letter)
    chunkNameNotLetters,
};

// The chunk after the header that some kinds of picture have; null for the others.
inline const char* extraChunk(PngPixels pixels) {
    switch (pixels) {
    case PngPixels::unknownAncillary:
        return "quIk";
    case PngPixels::unknownCritical:
        return "QUIK";
    case PngPixels::chunkNameNotLetters:
        return "qu1k";
    default:
        return nullptr;
    }
}

inline void writePng(const std::filesystem::path& path, PngPixels pixels = PngPixels::decode) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        const auto length = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(length >> shift));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(crc >> shift));
    };
    constexpr unsigned side = 16;
    const bool indexed = pixels == PngPixels::palette || pixels == PngPixels::paletteWithoutPLTE;
    const unsigned char colourType = indexed ? 3 : 6;
    chunk("IHDR", {0, 0, 0, side, 0, 0, 0, side, 8, colourType, 0, 0, 0});
    if (const char* extra = extraChunk(pixels)) chunk(extra, {'q', 'u', 'i', 'r', 'k'});
    if (pixels == PngPixels::palette) chunk("PLTE", {0x20, 0x60, 0xC0, 0xFF, 0xFF, 0xFF});
    std::vector<unsigned char> rows;
    for (unsigned y = 0; y < side; ++y) {
        rows.push_back(0); // no filter
        for (unsigned x = 0; x < side; ++x) {
            if (indexed)
                rows.push_back(static_cast<unsigned char>((x + y) % 2));
            else
                rows.insert(rows.end(), {0x20, 0x60, 0xC0, 0xFF});
        }
    }
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    if (pixels == PngPixels::damaged)
        for (std::size_t i = 2; i < packed.size(); ++i)
            packed[i] = 0xFF; // the zlib header stays; the blocks are gone
    if (pixels == PngPixels::splitData || pixels == PngPixels::dataSplitByAChunk) {
        const auto half = packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2);
        chunk("IDAT", {packed.begin(), half});
        if (pixels == PngPixels::dataSplitByAChunk) chunk("tEXt", {'a', 0, 'b'});
        chunk("IDAT", {half, packed.end()});
    } else {
        chunk("IDAT", packed);
    }
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

} // namespace pierwick::test
