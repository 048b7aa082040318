/*
 * Exercises a settings store that keeps each domain as one property list file in a folder, using
 * real files, links, permissions and processes. Most tests make a temporary folder, point one or
 * more stores at it, write through one and check the result through another store or by reading
 * the file itself. The stores share nothing but the folder, so what one sees of another's writes
 * has come through the file. Other cases put something unusable at the file's path, or end a
 * writer halfway, and then check what is reported, what is kept and what can still be read.
 */
#include "Platform/Host/HostDefaults.h"
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pierwick;
using platform::Value;
namespace fs = std::filesystem;

namespace {

// Also the stem of the settings file's name: the file is this plus ".plist", with its lock beside
// it.
const std::string kDomain = "com.quillmoor.pierwick";

// Declare it before the stores that use its path: locals are destroyed in reverse order, so the
// folder is removed after they are gone.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // Has to be a writable array, because mkdtemp replaces the X's in place and returns a
        // pointer to this same buffer.
        char tmpl[] = "/tmp/pierwick-defaults-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// Reads the raw bytes without going through a store. A file that can't be opened gives an empty
// string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Two stores on one folder stand in for two programs. Both exist before the first write, so
// neither can owe what it sees to having been constructed later.
TEST(HostDefaults, WritesBinaryFileAndSeesOtherWritersAfterChange) {
    TempFolder dir;
    host::HostDefaults a(dir.path), b(dir.path);
    EXPECT_FALSE(a.value(kDomain, "hoverDelay"));
    ASSERT_TRUE(a.setValue(kDomain, "hoverDelay", Value(0.5)));
    // The eight bytes that open a binary property list, which an XML one doesn't have.
    EXPECT_EQ(readAll(a.pathFor(kDomain)).substr(0, 8), "bplist00");
    EXPECT_EQ(b.value(kDomain, "hoverDelay"), Value(0.5));
    ASSERT_TRUE(b.setValue(kDomain, "showsDockIcon", Value(true)));
    // `a` re-reads because the file changed, and its next write keeps b's key.
    EXPECT_EQ(a.value(kDomain, "showsDockIcon"), Value(true));
    // A null value removes the key. Only b's key is left, which shows that the write started from
    // the file's current content and not from what `a` had read first.
    ASSERT_TRUE(a.setValue(kDomain, "hoverDelay", std::nullopt));
    EXPECT_EQ(b.keys(kDomain), std::vector<std::string>{"showsDockIcon"});
}

// With onSynchronize a store keeps its first reading of the file. The values 0.5, 0.7 and 0.9 tell
// which reading an answer came from.
TEST(HostDefaults, AOneShotReaderLooksAgainOnlyOnSynchronizeAndItsOwnWrites) {
    TempFolder dir;
    host::HostDefaults other(dir.path);
    host::HostDefaults once(dir.path, {}, host::HostDefaults::Freshness::onSynchronize);
    ASSERT_TRUE(other.setValue(kDomain, "hoverDelay", Value(0.5)));
    EXPECT_EQ(once.value(kDomain, "hoverDelay"), Value(0.5));
    ASSERT_TRUE(other.setValue(kDomain, "hoverDelay", Value(0.7)));
    EXPECT_EQ(once.value(kDomain, "hoverDelay"), Value(0.5)); // read once
    // Its own write re-reads under the lock, so it keeps the other writer's value and its own.
    ASSERT_TRUE(once.setValue(kDomain, "showsDockIcon", Value(true)));
    EXPECT_EQ(once.value(kDomain, "hoverDelay"), Value(0.7));
    ASSERT_TRUE(other.setValue(kDomain, "hoverDelay", Value(0.9)));
    ASSERT_TRUE(once.synchronize(kDomain));
    EXPECT_EQ(once.value(kDomain, "hoverDelay"), Value(0.9));
    EXPECT_EQ(once.value(kDomain, "showsDockIcon"), Value(true));
}

TEST(HostDefaults, DomainNamesNeverLeaveTheFolder) {
    TempFolder dir;
    // The store's folder is one level down, so that "../escape" would land inside the temporary
    // folder, where the check at the end can look for it.
    host::HostDefaults d(dir.path / "prefs");
    for (std::string domain : {"../escape", "a/b", "", ".hidden"}) {
        EXPECT_FALSE(d.setValue(domain, "k", Value(1))) << domain;
        EXPECT_FALSE(d.value(domain, "k"));
    }
    EXPECT_FALSE(fs::exists(dir.path / "escape.plist"));
}

// Every file in the folder but the settings file and its lock.
std::vector<std::string> strayFiles(const fs::path& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder)) {
        auto name = e.path().filename().string();
        // The lock file stays in the folder after a write, so it is expected and not counted as
        // stray.
        if (name != kDomain + ".plist" && name != kDomain + ".plist.lock") out.push_back(name);
    }
    // A directory is listed in no particular order; sorting lets callers compare whole lists and
    // use indexes.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(HostDefaults, UnreadableFilesAreKeptAsideUnderNamesThatNeverCollideAndReported) {
    TempFolder dir;
    std::vector<std::string> told;
    host::HostDefaults d(dir.path, [&](const std::string& m) { told.push_back(m); });
    // Two unreadable files within the same second: a read leaves each where it is, the first write
    // moves it aside, and both copies survive.
    size_t round = 0;
    for (const std::string garbage : {"garbage written by someone else", "more garbage"}) {
        // Opening the stream truncates, so in the second round the garbage replaces the good file
        // that the first round's write left.
        std::ofstream(d.pathFor(kDomain)) << garbage;
        EXPECT_FALSE(d.value(kDomain, "x"));
        // Fails on the same unreadable file but adds no message: the count of four below leaves
        // room for one read message a round.
        EXPECT_FALSE(d.synchronize(kDomain));
        EXPECT_EQ(readAll(d.pathFor(kDomain)), garbage);
        // The copies set aside so far: 0 in the first round and 1 in the second, as nothing has
        // been moved yet for the current garbage.
        EXPECT_EQ(strayFiles(dir.path).size(), round++);
        ASSERT_TRUE(d.setValue(kDomain, "x", Value(1)));
        EXPECT_EQ(d.value(kDomain, "x"), Value(1));
    }
    auto aside = strayFiles(dir.path);
    ASSERT_EQ(aside.size(), 2u);
    // Compared as a set, so this check doesn't depend on which name holds which text.
    std::set<std::string> contents;
    for (auto& name : aside) {
        EXPECT_NE(name.find(".unreadable-"), std::string::npos) << name;
        contents.insert(readAll(dir.path / name));
    }
    EXPECT_EQ(contents, (std::set<std::string>{"garbage written by someone else", "more garbage"}));
    // Each file's read: "could not be read …; the defaults are in use" (told again for the second
    // file, though the sentence is the same), then its write's "… it was moved to …".
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[2], told[0]);
    EXPECT_EQ(told[0],
              "the settings file " + d.pathFor(kDomain) +
                  " could not be read (it is not a settings property list); the defaults are in use.");
    EXPECT_NE(told[1].find("could not be read"), std::string::npos) << told[1];
    // Expects the copy moved first to have the name that sorts first.
    EXPECT_NE(told[1].find("it was moved to " + (dir.path / aside[0]).string()), std::string::npos)
        << told[1];
    EXPECT_NE(told[1].find("the defaults are in use"), std::string::npos) << told[1];
}

// Each case puts something at the settings path that a plain read would hang on, never finish or
// load at great size: a pipe with no writer, an endless device, and a file over the limit.
TEST(HostDefaults, OnlyABoundedRegularFileIsRead) {
    TempFolder dir;
    std::vector<std::string> told;
    host::HostDefaults d(dir.path, [&](const std::string& m) { told.push_back(m); });
    const fs::path path = d.pathFor(kDomain);
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a device behind a link", [&] { fs::create_symlink("/dev/zero", path); }},
        {"a file larger than 16 MB",
         [&] {
             std::ofstream{path};
             // Extends the file to 17 MB (17,825,792 bytes), just past the limit, without writing
             // any data.
             fs::resize_file(path, 17u << 20);
         }},
    };
    for (auto& c : cases) {
        // The store and its messages are shared by all the cases, so the count of one below holds
        // only from an empty list.
        told.clear();
        c.make();
        // Reading never blocks: the defaults are in use and the file stays until a write moves it.
        EXPECT_FALSE(d.value(kDomain, "x")) << c.what;
        ASSERT_EQ(told.size(), 1u) << c.what;
        EXPECT_NE(told[0].find("could not be read"), std::string::npos) << told[0];
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << c.what;
        ASSERT_TRUE(d.setValue(kDomain, "x", Value(2))) << c.what;
        // symlink_status looks at the path itself and doesn't follow a link. In the device case
        // this shows that the link was replaced by a regular file, not written through.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << c.what;
        // Clears the path for the next case, since mkfifo and create_symlink fail where something
        // already stands.
        fs::remove(path);
    }
    // One item set aside for each case: the pipe, the link and the large file.
    EXPECT_EQ(strayFiles(dir.path).size(), 3u);
}

TEST(HostDefaults, ALinkedSettingsFileIsWrittenThroughAndStaysALink) {
    TempFolder dir;
    fs::create_directories(dir.path / "dotfiles");
    fs::create_directories(dir.path / "prefs");
    host::HostDefaults d(dir.path / "prefs");
    // The target is relative to the folder the link is in, and doesn't exist yet, so the first
    // write has to create the file at the far end of the link.
    fs::create_symlink("../dotfiles/pierwick.plist", d.pathFor(kDomain));
    ASSERT_TRUE(d.setValue(kDomain, "hoverDelay", Value(0.5)));
    ASSERT_TRUE(d.setValues(kDomain, {{"thumbnailWidth", Value(200.0)}, {"hoverDelay", std::nullopt}}));
    EXPECT_TRUE(fs::is_symlink(d.pathFor(kDomain)));
    auto root = platform::PropertyList::decode(readAll(dir.path / "dotfiles/pierwick.plist"));
    ASSERT_TRUE(root);
    // Read from the target itself: the second write added one key and removed the other in the
    // same call.
    EXPECT_EQ(*root, Value(platform::ValueDict{{"thumbnailWidth", Value(200.0)}}));
    EXPECT_EQ(host::HostDefaults(dir.path / "prefs").value(kDomain, "thumbnailWidth"), Value(200.0));
}

TEST(HostDefaults, FoldersOthersCanChangeAreNeitherReadNorWritten) {
    // Only root may give a folder to another user, so the test is skipped for everyone else.
    if (::getuid() != 0) GTEST_SKIP() << "needs to hand a folder to another user";
    TempFolder dir;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* reason;
    } cases[] = {
        {"another user's", [](const fs::path& p) { ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0); },
         "belongs to another user"},
        {"writable by all", [](const fs::path& p) { fs::permissions(p, fs::perms::all); },
         "can be changed by other users"},
        {"writable by a group with another member",
         [](const fs::path& p) {
             // The owner stays this user and only the group changes, so the refusal can't come
             // from the ownership check.
             ASSERT_EQ(::chown(p.c_str(), ::getuid(), 65534), 0); // nobody's group
             fs::permissions(p, fs::perms::owner_all | fs::perms::group_all);
         },
         "can be changed by other users"},
    };
    for (auto& c : cases) {
        const fs::path folder = dir.path / c.what;
        fs::create_directories(folder);
        // Written while the folder is still private, so a value is really there and the failed
        // read below means it was refused, not absent.
        host::HostDefaults(folder).setValue(kDomain, "hoverDelay", Value(0.9)); // planted
        c.spoil(folder);
        std::vector<std::string> told;
        host::HostDefaults d(folder, [&](const std::string& m) { told.push_back(m); });
        EXPECT_FALSE(d.value(kDomain, "hoverDelay")) << c.what;
        EXPECT_FALSE(d.setValue(kDomain, "hoverDelay", Value(0.2))) << c.what;
        ASSERT_FALSE(told.empty()) << c.what;
        EXPECT_NE(told[0].find(c.reason), std::string::npos) << told[0];
    }
    // A folder its group may change is private when that group is this user's alone (umask 002).
    const fs::path ownGroup = dir.path / "own group";
    fs::create_directories(ownGroup);
    // Uses the primary group from the user database, which the group case above replaced with a
    // foreign one.
    ASSERT_EQ(::chown(ownGroup.c_str(), ::getuid(), ::getpwuid(::getuid())->pw_gid), 0);
    fs::permissions(ownGroup, fs::perms::owner_all | fs::perms::group_all);
    EXPECT_TRUE(host::HostDefaults(ownGroup).setValue(kDomain, "hoverDelay", Value(0.4)));
    // A linked folder whose target is private is fine.
    fs::create_directories(dir.path / "real");
    fs::create_symlink(dir.path / "real", dir.path / "linked");
    EXPECT_TRUE(host::HostDefaults(dir.path / "linked").setValue(kDomain, "hoverDelay", Value(0.3)));
}

TEST(HostDefaults, WithoutHomeTheUserDatabaseNamesTheFolder) {
    const char* saved = std::getenv("HOME");
    // Copied before the variable is unset, because the pointer from getenv may not outlive that.
    std::string home = saved ? saved : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("PIERWICK_DEFAULTS_DIR");
    const std::string folder = host::HostDefaults::defaultFolder();
    if (saved) ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(folder, std::string(::getpwuid(::getuid())->pw_dir) + "/.config/Pierwick/Preferences");
}

// Six processes write 25 keys each to one file. Each write has to read, change and store the whole
// file under the lock; if two overlapped, the later one would drop the other's key and the total
// would fall short of 150.
TEST(HostDefaults, ConcurrentWriterProcessesLoseNoKey) {
    TempFolder dir;
    constexpr int kWriters = 6, kKeysEach = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        // The child leaves through _exit, so it runs neither the destructor that would delete the
        // shared folder nor the rest of the test program. Status 2 reports a failed write to the
        // parent.
        if (pid == 0) {
            host::HostDefaults d(dir.path);
            for (int k = 0; k < kKeysEach; ++k)
                if (!d.setValue(kDomain, "w" + std::to_string(w) + "k" + std::to_string(k),
                                Value(std::int64_t{k})))
                    ::_exit(2);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    host::HostDefaults reader(dir.path);
    EXPECT_EQ(reader.keys(kDomain).size(), static_cast<size_t>(kWriters * kKeysEach));
}

TEST(HostDefaults, WriterKilledMidWriteLeavesAReadableFile) {
    TempFolder dir;
    host::HostDefaults setup(dir.path);
    ASSERT_TRUE(setup.setValue(kDomain, "keep", Value("me")));
    // A writer storing a large value dies in the middle of writing the file, at another point each
    // round: the file size limit ends it (SIGXFSZ) once it has written that much, with no time taken
    // into account.
    for (int round = 0; round < 5; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // SIGXFSZ dumps core by default; a limit of zero keeps core files from being left
            // behind.
            const rlimit noCore{0, 0};
            // From 1,000 to 181,000 bytes over the five rounds, always below the 200,000
            // characters being stored, so every round is cut off before the value is complete.
            const rlim_t bytes = 1000 + round * 45000;
            const rlimit size{bytes, bytes};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setrlimit(RLIMIT_FSIZE, &size);
            host::HostDefaults(dir.path).setValue(kDomain, "big", Value(std::string(200000, 'x')));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Makes sure the writer did die at the limit; had it finished, the checks below would
        // prove nothing.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "round " << round;
        host::HostDefaults reader(dir.path);
        EXPECT_EQ(reader.value(kDomain, "keep"), Value("me")) << "round " << round;
        auto root = platform::PropertyList::decode(readAll(reader.pathFor(kDomain)));
        EXPECT_TRUE(root && root->isDictionary());
    }
    // The next writer clears whatever temporary files the killed ones left.
    ASSERT_TRUE(setup.setValue(kDomain, "after", Value(true)));
    EXPECT_EQ(strayFiles(dir.path), std::vector<std::string>{});
}

TEST(HostDefaults, SeveralKeysAreOneWrite) {
    TempFolder dir;
    host::HostDefaults d(dir.path);
    ASSERT_TRUE(d.setValues(kDomain, {{"a", Value(1)}, {"b", Value(2)}}));
    // Starting from a and b, this removes a, adds c and replaces b, so a fresh store finds b and
    // c.
    ASSERT_TRUE(d.setValues(kDomain, {{"a", std::nullopt}, {"c", Value(3)}, {"b", Value(4)}}));
    EXPECT_EQ(host::HostDefaults(dir.path).keys(kDomain), (std::vector<std::string>{"b", "c"}));
}
