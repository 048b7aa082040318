// Folder access: renewing a stale bookmark, and the diagnostic dump of a freshly granted folder with
// its full decodes written only into a private folder of the user's.

#include "MenuBarScene.h"
#include "Pierwick/core/JsonDecoder.h"
#include "Pierwick/menubar/PrivateFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace pierwick;
using test::MenuBarScene;
using Container = MenuBarAccess::Container;
using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

namespace {

// Joins the gtest fixture to the simulated scene. gtest builds a new object for each test, so
// grants, defaults and log entries held by the scene do not carry over from one test to the next.
struct Access : ::testing::Test, MenuBarScene {
    static platform::Bytes bytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }
    static void writeFile(const std::filesystem::path& path, const std::string& content) {
        // An ofstream creates no missing folders and fails without throwing, so the parents come
        // first; otherwise a test would run on without its file.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dumpFolder() const { return root / "tmp" / "Pierwick"; }
};

TEST_F(Access, AStaleBookmarkServesThisRunAndIsReplacedByAFreshOne) {
    grant(Container::menuBar);
    const auto key = MenuBarAccess::bookmarkKey(Container::menuBar);
    const auto old = *defaults.storedObject(key);
    files.stale.insert(folder(Container::menuBar));
    MenuBarAccess access(context);
    EXPECT_EQ(access.url(Container::menuBar), folder(Container::menuBar));
    const auto renewed = *defaults.storedObject(key);
    EXPECT_NE(renewed, old);
    EXPECT_EQ(files.resolveBookmark(*renewed.asData())->path, folder(Container::menuBar));

    // When no fresh bookmark can be made, the old one stays.
    files.refuseBookmarks = true;
    // The folder is still marked stale, so this second object tries to renew again and is refused.
    // The grant has to survive that, because the old bookmark still resolves.
    MenuBarAccess again(context);
    EXPECT_TRUE(again.granted.get().count(Container::menuBar));
    EXPECT_EQ(*defaults.storedObject(key), renewed);
}

TEST_F(Access, DescriptionsAreBoundedByDepthAndCount) {
    ValueArray forty;
    ValueDict fortyKeys;
    for (int i = 0; i < 40; ++i) {
        forty.push_back(i);
        char name[8];
        // The zero padding makes name order equal number order. Unpadded, k10 would sort before k2
        // and the last key shown would not be k29.
        std::snprintf(name, sizeof name, "k%02d", i);
        fortyKeys[name] = i;
    }
    auto shallow = MenuBarAccess::describe(Value(forty), 0);
    // From depth 0 an array shows its first 30 elements, 0 to 29, and then an ellipsis; from depth
    // -6 the same array comes out whole. A dictionary also stops after 30 keys, but without an
    // ellipsis.
    EXPECT_TRUE(shallow.ends_with(", 29, \u2026]")) << shallow;
    EXPECT_EQ(MenuBarAccess::describe(Value(forty), -6).find("\u2026"), std::string::npos);
    EXPECT_TRUE(MenuBarAccess::describe(Value(forty), -6).ends_with(", 39]"));
    auto keys = MenuBarAccess::describe(Value(fortyKeys), 0);
    EXPECT_TRUE(keys.ends_with("k29: 29}")) << keys;
    Value nested = ValueArray{ValueArray{ValueArray{ValueArray{ValueArray{1}}}}};
    // Of the five nested arrays the outer four are opened and the fifth becomes the ellipsis, so
    // the 1 inside it is not reached.
    EXPECT_EQ(MenuBarAccess::describe(nested, 0), "[[[[\u2026]]]]");
    EXPECT_EQ(MenuBarAccess::describe(Value(std::string(200, 'x')), 0), std::string(120, 'x'));
    EXPECT_EQ(MenuBarAccess::describe(Value(bytes("abc")), 0), "<3 bytes>");

    EXPECT_EQ(MenuBarAccess::shape(Value(ValueDict{{"b", true}, {"a", "x"}, {"n", 1.5}})),
              "dict(3) { a=string, b=bool, n=number }");
    EXPECT_EQ(MenuBarAccess::shape(Value(ValueArray{})), "array(0) of ?");
    EXPECT_EQ(MenuBarAccess::shape(Value(ValueArray{ValueDict{}})), "array(1) of dict(0)");
}

TEST_F(Access, GrantingAFolderDumpsItsPropertyListsIntoTheLog) {
    files.temporary = (root / "tmp").string();
    const std::filesystem::path dir = folder(Container::menuBar);
    const std::string archive = platform::PropertyList::encodeBinary(
        Value(ValueDict{{"$archiver", "NSKeyedArchiver"}, {"$objects", ValueArray{"$null", "hello"}}}));
    const std::string nested = platform::PropertyList::encodeBinary(Value(ValueDict{{"x", 1}}));
    // The data values take different decodes: JSON, keyed archive, nested property list and plain
    // text; Raw fits none, so its size and first bytes are what the log must show. The key with
    // slashes and a space checks how a key becomes a file name.
    writeFile(dir / "com.apple.MenuBar.plist", platform::PropertyList::encodeBinary(Value(ValueDict{
                                                   {"Positions", ValueDict{{"module:WiFi", 1.0}}},
                                                   {"Json", bytes(R"({"a":[1,2]})")},
                                                   {"Archive", bytes(archive)},
                                                   {"Nested/../x y", bytes(nested)},
                                                   {"Note", bytes("hello")},
                                                   {"Raw", platform::Bytes{0xff, 0xfe}},
                                               })));
    // Subfolders and the XML form count too. With broken.plist, which is counted although it
    // cannot be read, that makes 3 files; notes.txt is left out for its extension.
    writeFile(dir / "Sub" / "inner.plist", platform::PropertyList::encodeXml(Value(ValueDict{{"k", "v"}})));
    writeFile(dir / "broken.plist", "not a property list");
    writeFile(dir / "notes.txt", "ignored");
    files.panelAnswer = dir.string();
    MenuBarAccess access(context);
    // The log is checked right after this call without running the loop, so the dump has to be
    // finished when it returns.
    access.requestAccess(Container::menuBar);

    const std::string decoded = (dumpFolder() / "pierwick-Nested_.._x_y.txt").string();
    for (const char* line :
         {"com.apple.MenuBar: 3 plist files", "  /broken.plist: unreadable", "  /Sub/inner.plist: 1 keys",
          "    k: string", "  /com.apple.MenuBar.plist: 6 keys",
          "    Positions: dict(1) { module:WiFi=number }", "    Json: data",
          "      Json: 11 bytes, starts 7b2261223a5b312c325d7d", "      as JSON: {a: [1, 2]}",
          "      as keyed archive, 2 objects: [$null, hello]", "      as plist: {x: 1}",
          "      as text: hello"})
        EXPECT_TRUE(sim.log.contains(line)) << line;
    EXPECT_TRUE(sim.log.contains("      full decode: " + decoded));
    EXPECT_TRUE(sim.log.contains("      Raw: 2 bytes, starts fffe"));
    EXPECT_EQ(readFile(decoded), "{x: 1}");
    struct stat st {};
    ASSERT_EQ(::stat(dumpFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Access, PrivateFilesNeverGoThroughALinkOrIntoAnOpenFolder) {
    const auto dir = dumpFolder();
    const auto victim = root / "victim";
    std::filesystem::create_directories(root);
    std::ofstream(victim) << "keep";
    ASSERT_TRUE(PrivateFile::ensureFolder(dir.string()));
    std::filesystem::create_symlink(victim, dir / "pierwick-k.txt");
    // A link already holds this name. The write must still succeed, with a real file in the link's
    // place and the victim's text untouched. The 3 MiB exceed the limit, so the file ends at
    // exactly kMaxBytes.
    auto path = PrivateFile::write(dir.string(), "pierwick-k.txt", std::string(3 * 1024 * 1024, 'a'));
    ASSERT_TRUE(path);
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(*path));
    EXPECT_EQ(std::filesystem::file_size(*path), PrivateFile::kMaxBytes);
    // Cut between characters, never inside one.
    std::string accents = "x";
    // One byte for the x and two for each accented letter: a cut between characters leaves an odd
    // size, a cut inside a letter an even one.
    while (accents.size() <= PrivateFile::kMaxBytes)
        accents += "\u00e9";
    path = PrivateFile::write(dir.string(), "u", accents);
    EXPECT_EQ(std::filesystem::file_size(*path) % 2, 1u);

    // A folder others can enter, or a link in the folder's place, is refused.
    const auto open = root / "open";
    std::filesystem::create_directories(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    EXPECT_FALSE(PrivateFile::write(open.string(), "x", "y"));
    std::filesystem::create_directory_symlink(dir, root / "link");
    // The link leads to a folder that was accepted above, so the refusal can only come from the
    // link itself.
    EXPECT_FALSE(PrivateFile::write((root / "link").string(), "x", "y"));
    // Replacement goes byte by byte: the accented letter is two bytes in UTF-8 and gives two
    // underscores, while the dot stays.
    EXPECT_EQ(PrivateFile::safeName("a/b c\u00e9.txt"), "a_b_c__.txt");
}

TEST(JsonDecoderTest, ReadsObjectsAndArraysOnly) {
    // The raw string leaves the escapes for the decoder to read. The last two are a surrogate pair
    // that must join into the single character U+1F600.
    auto v = JsonDecoder::decode(
        R"( {"s": "a\u00e9\ud83d\ude00", "n": -12, "r": 1.5e1, "b": [true, false, null]} )");
    ASSERT_TRUE(v);
    EXPECT_EQ(
        *v,
        Value(ValueDict{
            {"s", "a\u00e9\U0001F600"}, {"n", -12}, {"r", 15.0}, {"b", ValueArray{true, false, Value()}}}));
    for (const char* bad : {"12", "\"text\"", "{\"a\":}", "[1,]", "[1] x", "{\"a\" 1}", "[\"\\ud800\"]", ""})
        EXPECT_FALSE(JsonDecoder::decode(bad)) << bad;
    // Balanced and valid JSON, refused for its 1000 levels of nesting alone.
    EXPECT_FALSE(JsonDecoder::decode(std::string(1000, '[') + std::string(1000, ']')));
}

} // namespace
