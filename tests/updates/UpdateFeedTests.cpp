/*
 * Checks the feed parser, the build number comparison and the clean-up of feed text for display,
 * with plain strings and no platform or network. Feeds are put together with the test helpers,
 * then damaged or extended by hand. The parser does not judge signatures, so a placeholder is
 * enough wherever one is needed.
 */
#include "Pierwick/updates/UpdateFeed.h"
#include "Pierwick/updates/UpdateText.h"
#include "TestFeed.h"

#include <gtest/gtest.h>

using namespace pierwick;
using pierwick::test::feed;
using pierwick::test::itemBlock;
using pierwick::test::makeItem;

// The first item's notes hold a newline and a backslash, which `itemBlock` escapes and the parser
// has to restore. The second item has CRLF line ends, empty notes and an unknown field, none of
// which may count as a problem.
TEST(UpdateFeed, ReadsItemsAndTheirEscapedNotes) {
    auto item = makeItem("42", "1.2.0", "Line one\nC:\\path & more");
    auto parsed =
        UpdateFeed::parse(feed("# released builds\n\n" + itemBlock(item, "c2ln") +
                               "item\r\nversion 43\r\n"
                               "shortVersion 1.3 beta\r\nurl http://example.com/a.zip\r\nlength 9\r\n"
                               "notes \r\nsignature c2ln\r\nfuture field\r\nend\r\n"));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->items.size(), 2u);
    EXPECT_TRUE(parsed->problems.empty());
    EXPECT_EQ(parsed->items[0].notes, "Line one\nC:\\path & more");
    // The signed text must come through the round trip unchanged, or a valid signature would no
    // longer match.
    EXPECT_EQ(parsed->items[0].signedText(), item.signedText());
    EXPECT_EQ(parsed->items[1].shortVersion, "1.3 beta");
    EXPECT_EQ(parsed->items[1].notes, "");
}

// Replaces one line of a good item per case and expects exactly one problem that names the fault.
TEST(UpdateFeed, DropsMalformedItemsAndKeepsTheRest) {
    const std::string good = itemBlock(makeItem("42", "1.2.0"), "c2ln");
    struct Case {
        std::string from, to; // one line of the good item, replaced
        std::string problem;
    };
    const Case cases[] = {
        {"version 42\n", "", "no version"},
        {"version 42\n", "version 4a\n", "bad version"},
        {"version 42\n", "version 1..2\n", "bad version"},
        {"version 42\n", "version 42\nversion 43\n", "repeated version"},
        {"shortVersion 1.2.0\n", "shortVersion " + std::string(65, 'x') + "\n", "bad shortVersion"},
        {"shortVersion 1.2.0\n", "shortVersion 1.2\x1b[31m\n", "bad shortVersion"},
        {"url https://downloads.example.com/Pierwick-42.zip\n", "url file:///etc/passwd\n", "bad url"},
        {"url https://downloads.example.com/Pierwick-42.zip\n", "url javascript:alert(1)\n", "bad url"},
        {"length 1234567\n", "length -5\n", "bad length"},
        {"length 1234567\n", "length 12kB\n", "bad length"},
        {"notes Faster.\n", "notes bad \\t escape\n", "bad notes"},
        {"signature c2ln\n", "", "no signature"},
        {"end\n", "", "item without end"},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        bad.replace(bad.find(c.from), c.from.size(), c.to);
        // The bad item stands between two good ones, so reading must recover after it and give 2
        // items. Without its "end" line it would run into whatever follows, so that case puts
        // nothing after it and expects 1.
        auto parsed = UpdateFeed::parse(feed(good + bad + (c.problem == "item without end" ? "" : good)));
        ASSERT_TRUE(parsed) << c.problem;
        EXPECT_EQ(parsed->items.size(), c.problem == "item without end" ? 1u : 2u) << c.problem;
        ASSERT_EQ(parsed->problems.size(), 1u) << c.problem;
        EXPECT_NE(parsed->problems[0].find(c.problem), std::string::npos) << parsed->problems[0];
    }
}

// The header must match exactly: another format number or a leading space is refused.
TEST(UpdateFeed, RefusesTextThatIsNoFeed) {
    for (std::string text : {"", "<rss></rss>", "pierwick-update-feed 2\n", " pierwick-update-feed 1\n"})
        EXPECT_FALSE(UpdateFeed::parse(text)) << text;
}

// Parts compare as numbers, so 1.10 is above 1.9, and a missing part counts as zero, so 2 equals
// 2.0. Each pair is also compared in reverse, where the sign must flip.
TEST(UpdateFeed, ComparesBuildNumbersByTheirParts) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"2", "10", -1}, {"1.10", "1.9", 1}, {"2", "2.0", 0}, {"2.0.1", "2", 1}, {"7", "7", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateFeed::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(UpdateFeed::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// `line` turns control characters into spaces and cuts at 32 characters plus an ellipsis, so 40
// become 33; `notes` keeps newlines and all 40. Bytes that are not valid UTF-8 each become U+FFFD,
// so the two-byte overlong form gives two.
TEST(UpdateText, ShowsFeedTextAsBoundedPlainText) {
    struct Case {
        std::string in, line, notes;
    };
    const Case cases[] = {
        {"1.2.0", "1.2.0", "1.2.0"},
        {"a\nb\tc\x07", "a b c ", "a\nb c "},
        {"caf\xc3\xa9 \xff!", "caf\xc3\xa9 \xef\xbf\xbd!", "caf\xc3\xa9 \xef\xbf\xbd!"},
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd"}, // overlong "/"
        {std::string(40, 'x'), std::string(32, 'x') + "\xe2\x80\xa6", std::string(40, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateText::line(c.in), c.line);
        EXPECT_EQ(UpdateText::notes(c.in), c.notes);
    }
    // Cut by characters, never inside one.
    EXPECT_EQ(UpdateText::line("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9\xe2\x80\xa6");
    // Every ampersand is doubled on its own, so a pair becomes four.
    EXPECT_EQ(UpdateText::escapingMnemonics("R&D && more"), "R&&D &&&& more");
}
