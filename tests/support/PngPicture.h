#pragma once
// Small PNG files for tests: a whole 16 × 16 picture (true colour, palette or grey), or one whose chunks
// and checksums are all right but that no decoder can draw.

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
    paletteTwice,                // a palette picture with its PLTE twice before the data
    paletteAgainAfterData,       // a palette picture with its PLTE again after the data
    emptyPaletteFirst,           // a palette picture with an empty PLTE before its palette
    shortPaletteFirst,           // a palette picture with a PLTE of 2 bytes before its palette
    fullPaletteLowDepth,         // 1-bit palette indices after a PLTE of 256 colours
    trueColourPalette,           // 8-bit RGBA with a PLTE of 4 bytes, which a decoder skips
    trueColourTwoPalettes,       // 8-bit RGBA with two PLTE chunks
    trueColourPalettesAfterData, // 8-bit RGBA with an empty PLTE and another after the data, out of place
    greyEmptyPalette,            // 8-bit grey after an empty PLTE, which a grey picture has no use for
};

// The PLTE chunks of a kind of picture, before and after its data.
struct PaletteChunks {
    std::vector<std::vector<unsigned char>> beforeData, afterData;
};

inline PaletteChunks paletteChunks(PngPixels pixels) {
    using Bytes = std::vector<unsigned char>;
    const Bytes twoColours = {0x20, 0x60, 0xC0, 0xFF, 0xFF, 0xFF};
    switch (pixels) {
    case PngPixels::palette:
        return {{twoColours}, {}};
    case PngPixels::paletteTwice:
    case PngPixels::trueColourTwoPalettes:
        return {{twoColours, twoColours}, {}};
    case PngPixels::paletteAgainAfterData:
        return {{twoColours}, {twoColours}};
    case PngPixels::emptyPaletteFirst:
        return {{Bytes{}, twoColours}, {}};
    case PngPixels::shortPaletteFirst:
        return {{Bytes{0x20, 0x60}, twoColours}, {}};
    case PngPixels::fullPaletteLowDepth:
        return {{Bytes(256 * 3, 0x80)}, {}};
    case PngPixels::trueColourPalette:
        return {{Bytes{0x20, 0x60, 0xC0, 0xFF}}, {}};
    case PngPixels::trueColourPalettesAfterData:
        return {{}, {Bytes{}, twoColours}};
    case PngPixels::greyEmptyPalette:
        return {{Bytes{}}, {}};
    default:
        return {};
    }
}

// The header's colour type: palette indices (3, of 8 bits or of 1), grey (0) or RGBA (6).
inline unsigned char colourType(PngPixels pixels) {
    switch (pixels) {
    case PngPixels::palette:
    case PngPixels::paletteWithoutPLTE:
    case PngPixels::paletteTwice:
    case PngPixels::paletteAgainAfterData:
    case PngPixels::emptyPaletteFirst:
    case PngPixels::shortPaletteFirst:
    case PngPixels::fullPaletteLowDepth:
        return 3;
    case PngPixels::greyEmptyPalette:
        return 0;
    default:
        return 6;
    }
}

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
    const unsigned char colour = colourType(pixels), depth = pixels == PngPixels::fullPaletteLowDepth ? 1 : 8;
    chunk("IHDR", {0, 0, 0, side, 0, 0, 0, side, depth, colour, 0, 0, 0});
    if (const char* extra = extraChunk(pixels)) chunk(extra, {'q', 'u', 'i', 'r', 'k'});
    const PaletteChunks palettes = paletteChunks(pixels);
    for (const auto& colours : palettes.beforeData)
        chunk("PLTE", colours);
    std::vector<unsigned char> rows;
    for (unsigned y = 0; y < side; ++y) {
        rows.push_back(0); // no filter
        if (depth == 1) {  // the same checkerboard, eight pixels a byte
            rows.insert(rows.end(), side / 8, y % 2 ? 0x55 : 0xAA);
            continue;
        }
        for (unsigned x = 0; x < side; ++x) {
            if (colour != 6) // an index or a grey level a byte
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
    for (const auto& colours : palettes.afterData)
        chunk("PLTE", colours);
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

} // namespace pierwick::test
