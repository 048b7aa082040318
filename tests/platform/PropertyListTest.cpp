/*
 * Encodes one value of many types as a binary and as an XML property list and expects decode() to
 * give back an equal value from either. The encoder also supplies a long array and the bytes that
 * are then cut or altered. For input that is no whole, well-formed list, decode() has to return an
 * empty result.
 */
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

using namespace pierwick;
using platform::Value;
using platform::ValueArray;
using platform::ValueDict;
namespace PL = platform::PropertyList;

namespace {

Value sample() {
    ValueDict nested{{"flag", false}, {"list", Value(ValueArray{1, 2.5, "x"})}};
    // "int" and "real" hold the same number and differ only in type, "big" needs more than 32
    // bits, and "unicode" ends in a character beyond the 16-bit range.
    return Value(ValueDict{
        {"bool", true},
        {"int", std::int64_t{220}},
        {"real", 220.0},
        {"negative", std::int64_t{-7}},
        {"big", std::int64_t{1} << 40},
        {"text", "hoverDelay"},
        {"unicode", "\u2303\u2325 caf\u00e9 \U0001F600"},
        {"data", Value(platform::Bytes{0, 1, 2, 255})},
        {"date", Value(platform::Date{86400.0})},
        {"empty", Value(ValueDict{})},
        {"nested", Value(nested)},
    });
}

} // namespace

TEST(PropertyList, BothFormsRoundTripEveryTypeAndKeepNumbersApart) {
    // decode() is not told the form, so it has to find out from the bytes.
    for (const std::string& bytes : {PL::encodeBinary(sample()), PL::encodeXml(sample())}) {
        auto back = PL::decode(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, sample());
        EXPECT_TRUE(back->find("int")->isInteger());
        EXPECT_TRUE(back->find("real")->isReal());
        EXPECT_TRUE(back->find("bool")->isBool());
    }
}

TEST(PropertyList, ManyObjectsNeedWiderReferences) {
    ValueArray big;
    // The array and its 70000 different integers are more objects than the 65536 a two-byte
    // reference can number.
    for (int i = 0; i < 70000; ++i)
        big.emplace_back(std::int64_t{i});
    auto back = PL::decode(PL::encodeBinary(Value(big)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->asArray()->size(), 70000u);
    EXPECT_EQ(*back->asArray()->back().asInteger(), 69999);
}

TEST(PropertyList, MalformedInputIsRefusedNotTrusted) {
    std::string good = PL::encodeBinary(sample());
    std::vector<std::string> bad = {
        "",
        "bplist00",
        good.substr(0, good.size() - 5),
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "not a plist",
    };
    // A reference that points back at its own container must not recurse forever.
    std::string cyclic = PL::encodeBinary(Value(ValueArray{Value(ValueArray{})}));
    cyclic[9] = '\xA1';
    cyclic[10] = '\x00';
    bad.push_back(cyclic);
    // Every single-byte corruption decodes or fails cleanly.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string c = good;
        // XOR with a value other than zero changes the byte whatever it was. The result is
        // ignored, because an altered byte inside a text can still leave a valid list.
        c[i] = static_cast<char>(c[i] ^ 0x5A);
        (void)PL::decode(c);
    }
    for (auto& b : bad)
        EXPECT_FALSE(PL::decode(b)) << b.size();
}
