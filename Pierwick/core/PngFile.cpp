#include "PngFile.h"

#include "LibZ.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace pierwick::PngFile {

namespace {

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Header {
    std::uint32_t width = 0, height = 0;
    unsigned bitsPerPixel = 0;
    bool interlaced = false;
    bool palette = false; // the pixels are indices into a PLTE chunk
    bool colour = false;  // not grey
};

std::optional<Header> header(const unsigned char* data) {
    Header h{bigEndian(data), bigEndian(data + 4), 0, data[12] == 1, data[9] == 3, (data[9] & 2) != 0};
    const unsigned depth = data[8], colour = data[9];
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide) return std::nullopt;
    if (data[10] != 0 || data[11] != 0 || data[12] > 1) return std::nullopt; // compression, filter, interlace
    const auto depthIn = [depth](std::initializer_list<unsigned> allowed) {
        return std::find(allowed.begin(), allowed.end(), depth) != allowed.end();
    };
    unsigned channels = 0;
    switch (colour) {
    case 0:
        channels = depthIn({1, 2, 4, 8, 16}) ? 1 : 0;
        break; // grey
    case 3:
        channels = depthIn({1, 2, 4, 8}) ? 1 : 0;
        break; // palette
    case 2:
        channels = depthIn({8, 16}) ? 3 : 0;
        break; // RGB
    case 4:
        channels = depthIn({8, 16}) ? 2 : 0;
        break; // grey and alpha
    case 6:
        channels = depthIn({8, 16}) ? 4 : 0;
        break; // RGBA
    default:
        break;
    }
    if (channels == 0) return std::nullopt;
    h.bitsPerPixel = channels * depth;
    return h;
}

// The rows of the filtered picture, as (count, bytes per row without the filter byte), per pass.
std::vector<std::pair<std::uint64_t, std::uint64_t>> rows(const Header& h) {
    const auto rowBytes = [&](std::uint64_t width) { return (width * h.bitsPerPixel + 7) / 8; };
    if (!h.interlaced) return {{h.height, rowBytes(h.width)}};
    // Adam7: each pass's start and step, across and down.
    static constexpr std::array<std::array<unsigned, 4>, 7> passes = {
        {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& [x0, dx, y0, dy] : passes) {
        const std::uint64_t w = h.width > x0 ? (h.width - x0 + dx - 1) / dx : 0;
        const std::uint64_t n = h.height > y0 ? (h.height - y0 + dy - 1) / dy : 0;
        if (w > 0 && n > 0) out.emplace_back(n, rowBytes(w));
    }
    return out;
}

// Inflates the picture data without keeping it: it must end exactly after the last row, and every
// row must start with one of the five filters.
bool decodes(const LibZ& zlib, const Header& h, const std::vector<unsigned char>& compressed) {
    std::vector<std::uint64_t> rowStarts; // offsets of each row's filter byte, in order
    std::uint64_t expected = 0;
    for (auto [count, bytes] : rows(h))
        for (std::uint64_t r = 0; r < count; ++r) {
            rowStarts.push_back(expected);
            expected += 1 + bytes;
        }
    z_stream z{};
    if (zlib.inflateInit_(&z, ZLIB_VERSION, static_cast<int>(sizeof z)) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    std::array<unsigned char, 64 * 1024> chunk{};
    std::uint64_t produced = 0;
    std::size_t nextRow = 0;
    int status = Z_OK;
    bool ok = true;
    while (ok && status == Z_OK) {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        status = zlib.inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) ok = false;
        const std::uint64_t got = chunk.size() - z.avail_out;
        if (produced + got > expected) ok = false;
        for (; ok && nextRow < rowStarts.size() && rowStarts[nextRow] < produced + got; ++nextRow)
            ok = chunk[rowStarts[nextRow] - produced] <= 4;
        produced += got;
    }
    zlib.inflateEnd(&z);
    return ok && status == Z_STREAM_END && produced == expected;
}

bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// A chunk's name is four ASCII letters.
bool isLetter(char c) {
    return isCapital(c) || (c >= 'a' && c <= 'z');
}

std::uint32_t crc(const LibZ& zlib, const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(zlib.crc32(0, data, static_cast<uInt>(size)));
}

} // namespace

bool isWhole(const std::string& path) {
    static constexpr std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const LibZ* zlib = LibZ::get();
    if (!zlib) return false; // nothing can be decoded
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxBytes || !std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin()))
        return false;
    std::optional<Header> picture;
    bool hasPalette = false;
    enum class Data { before, in, after } place = Data::before; // the picture data's chunks run unbroken
    std::vector<unsigned char> data;
    for (std::size_t at = signature.size(); at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12) return false; // cut short
        const unsigned char* type = &bytes[at + 4];
        if (crc(*zlib, type, length + 4) != bigEndian(type + 4 + length)) return false;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (!std::all_of(name.begin(), name.end(), isLetter)) return false;
        // A capital first letter marks a chunk a decoder must understand to draw the picture; these
        // four are the only ones there are.
        if (isCapital(name[0]) && name != "IHDR" && name != "PLTE" && name != "IDAT" && name != "IEND")
            return false;
        const bool first = at == signature.size();
        if (first != (name == "IHDR")) return false;
        if (first && (length != 13 || !(picture = header(type + 4)))) return false;
        // The palette chunk is the first PLTE before the picture data, whatever its length, and a
        // decoder takes no second one anywhere. It is never empty in a colour picture (a grey one's
        // is skipped), and a palette picture's holds one to 256 whole colours of three bytes (more
        // than its depth reaches are never used): it has nothing to draw without them. Any other
        // picture does without; a PLTE after the data, with none before, is out of place and skipped.
        if (name == "PLTE" && hasPalette) return false;
        if (name == "PLTE" && place == Data::before) {
            if (length == 0 && picture->colour) return false;
            if (picture->palette && (length % 3 != 0 || length > 256 * 3)) return false;
            hasPalette = true;
        }
        if (name == "IDAT") {
            if (place == Data::after || (picture->palette && !hasPalette)) return false;
            place = Data::in;
            data.insert(data.end(), type + 4, type + 4 + length);
        } else if (place == Data::in) {
            place = Data::after;
        }
        at += 12 + length;
        if (name == "IEND") return !data.empty() && at == bytes.size() && decodes(*zlib, *picture, data);
    }
    return false;
}

} // namespace pierwick::PngFile
