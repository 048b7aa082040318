/*
 * Accepts a picture on its first 24 bytes alone: the PNG signature, then an IHDR chunk giving a
 * non-zero width and height.
 */
#include "PictureFile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace pierwick::PictureFile {

namespace {
// Each byte is widened to unsigned 32 bits before its shift; bytes 00 00 01 00 give 256.
std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
} // namespace

bool isLoadable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Signature, then the IHDR chunk: length 13, type, width, height.
    std::array<unsigned char, 24> head{};
    // A file shorter than 24 bytes fails here, so the fixed offsets below read only file content.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head.data(), signature, 8) != 0) return false;
    if (bigEndian(&head[8]) != 13 || std::memcmp(&head[12], "IHDR", 4) != 0) return false;
    return bigEndian(&head[16]) > 0 && bigEndian(&head[20]) > 0;
}

} // namespace pierwick::PictureFile
