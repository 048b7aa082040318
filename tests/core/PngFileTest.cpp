// The check of icon pictures: what a decoder can draw passes; a picture cut short, damaged, or whose
// chunks no decoder can put together is refused.

#include "Pierwick/core/PngFile.h"
#include "support/PngPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

TEST(PngFile, PassesWholePicturesAndRefusesTheOnesNoDecoderCanDraw) {
    const fs::path file = fs::temp_directory_path() / ("pierwick-png-" + std::to_string(::getpid()) + ".png");
    struct Case {
        const char* what;
        test::PngPixels pixels;
        void (*spoil)(const fs::path&);
        bool whole;
    };
    const auto none = [](const fs::path&) {};
    const Case cases[] = {
        {"true colour", test::PngPixels::decode, none, true},
        {"data in two chunks in a row", test::PngPixels::splitData, none, true},
        {"palette", test::PngPixels::palette, none, true},
        {"a chunk a decoder may skip", test::PngPixels::unknownAncillary, none, true},
        {"cut short", test::PngPixels::decode,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 5); }, false},
        {"a byte changed", test::PngPixels::decode,
         [](const fs::path& f) {
             std::fstream(f, std::ios::in | std::ios::out | std::ios::binary).seekp(40).put('\x7f');
         },
         false},
        {"pixels that do not inflate", test::PngPixels::damaged, none, false},
        {"palette picture without a palette", test::PngPixels::paletteWithoutPLTE, none, false},
        {"data split by another chunk", test::PngPixels::dataSplitByAChunk, none, false},
        {"a chunk a decoder must understand and doesn't know", test::PngPixels::unknownCritical, none, false},
        {"a chunk name that is not four letters", test::PngPixels::chunkNameNotLetters, none, false},
    };
    for (const Case& c : cases) {
        test::writePng(file, c.pixels);
        c.spoil(file);
        EXPECT_EQ(PngFile::isWhole(file.string()), c.whole) << c.what;
    }
    fs::remove(file);
}

} // namespace
