#include "Platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace pierwick::platform;

TEST(Utf8, DecodesEachValidSequenceAndRefusesEveryMalformedOne) {
    struct Case {
        std::string text;
        char32_t character;
        std::size_t length;
    } cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", U'\u00E9', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\x80", 0, 0},             // a stray continuation byte
        {"\xC3", 0, 0},             // cut short
        {"\xE2\x82(", 0, 0},        // a continuation missing
        {"\xC0\xA0", 0, 0},         // overlong, two bytes
        {"\xE0\x80\xA0", 0, 0},     // overlong, three bytes
        {"\xF0\x80\x80\xA0", 0, 0}, // overlong, four bytes
        {"\xED\xA0\x80", 0, 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // beyond U+10FFFF
        {"\xFF", 0, 0},
    };
    for (const Case& c : cases) {
        const Utf8::Decoded d = Utf8::decode(c.text, 0);
        EXPECT_EQ(d.length, c.length) << c.text;
        if (c.length) {
            EXPECT_EQ(d.character, c.character) << c.text;
        }
        EXPECT_EQ(Utf8::isValid(c.text), c.length != 0) << c.text;
    }
}

TEST(Utf8, ConvertsToAndFromUtf16WithReplacementsForWhatIsNotText) {
    EXPECT_EQ(Utf8::toUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
    // Each byte that starts no sequence is one replacement character.
    EXPECT_EQ(Utf8::toUtf16("\xE2\x82(\xFF"), u"\uFFFD\uFFFD(\uFFFD");
    EXPECT_EQ(Utf8::fromUtf16(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'x', 0xD83D, u'y', 0xDE00, 0};
    EXPECT_EQ(Utf8::fromUtf16(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

} // namespace
