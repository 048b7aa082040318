// The check of icon pictures: what a decoder can draw passes; a picture cut short, damaged, or whose
// chunks no decoder can put together is refused. Qt's own reader judges every row too.

#include "Pierwick/core/PngFile.h"
#include "support/PngPicture.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

// Each row is written, spoiled if it asks for that, and judged twice against the same expected
// answer, so the check can be neither stricter nor looser than a real decoder on these pictures.
TEST(PngFile, PassesWholePicturesAndRefusesTheOnesNoDecoderCanDraw) {
    // The process id keeps test programs that run at the same time from overwriting each other's
    // picture.
    const fs::path file = fs::temp_directory_path() / ("pierwick-png-" + std::to_string(::getpid()) + ".png");
    struct Case {
        const char* what;
        test::PngPixels pixels;
        // Damage done to the finished file, for faults that the picture writer isn't asked to
        // make. A lambda without captures converts to this pointer type.
        void (*spoil)(const fs::path&);
        bool whole;
    };
    const auto none = [](const fs::path&) {};
    const Case cases[] = {
        {"true colour", test::PngPixels::decode, none, true},
        {"data in two chunks in a row", test::PngPixels::splitData, none, true},
        {"palette", test::PngPixels::palette, none, true},
        {"256 colours for a 1-bit picture", test::PngPixels::fullPaletteLowDepth, none, true},
        {"a true-colour picture with a PLTE of 4 bytes", test::PngPixels::trueColourPalette, none, true},
        {"PLTE chunks after the data of a true-colour picture, the first empty",
         test::PngPixels::trueColourPalettesAfterData, none, true},
        {"a grey picture with an empty PLTE", test::PngPixels::greyEmptyPalette, none, true},
        {"a chunk a decoder may skip", test::PngPixels::unknownAncillary, none, true},
        {"cut short", test::PngPixels::decode,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 5); }, false},
        {"a byte changed", test::PngPixels::decode,
         [](const fs::path& f) {
             // The signature takes 8 bytes and the header chunk 25, so the second chunk starts at
             // 33 with a 4-byte length. Byte 40 is therefore the last letter of its name, which
             // the chunk's checksum covers.
             std::fstream(f, std::ios::in | std::ios::out | std::ios::binary).seekp(40).put('\x7f');
         },
         false},
        {"pixels that do not inflate", test::PngPixels::damaged, none, false},
        {"palette picture without a palette", test::PngPixels::paletteWithoutPLTE, none, false},
        {"a palette picture with its PLTE twice before the data", test::PngPixels::paletteTwice, none, false},
        {"a palette picture with its PLTE again after the data", test::PngPixels::paletteAgainAfterData, none,
         false},
        {"an empty PLTE before the palette", test::PngPixels::emptyPaletteFirst, none, false},
        {"a PLTE of 2 bytes before the palette", test::PngPixels::shortPaletteFirst, none, false},
        {"a true-colour picture with two PLTE chunks", test::PngPixels::trueColourTwoPalettes, none, false},
        {"data split by another chunk", test::PngPixels::dataSplitByAChunk, none, false},
        {"a chunk a decoder must understand and doesn't know", test::PngPixels::unknownCritical, none, false},
        {"a chunk name that is not four letters", test::PngPixels::chunkNameNotLetters, none, false},
    };
    for (const Case& c : cases) {
        // The file is written afresh for every row, so no damage carries over to the next one.
        test::writePng(file, c.pixels);
        c.spoil(file);
        EXPECT_EQ(PngFile::isWhole(file.string()), c.whole) << c.what;
        // The reader is created after the spoiling, so it sees the same bytes as isWhole; a null
        // image means that it couldn't draw them.
        QImageReader reader(QString::fromStdString(file.string()));
        EXPECT_EQ(!reader.read().isNull(), c.whole) << c.what << ", as Qt's reader takes it";
    }
    fs::remove(file);
}

} // namespace
