#include "Platform/Host/HostDefaults.h"
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace pierwick;
using platform::Value;
namespace fs = std::filesystem;

namespace {

const std::string kDomain = "com.quillmoor.pierwick";

struct TempFolder {
    fs::path path;
    TempFolder() {
        char tmpl[] = "/tmp/pierwick-defaults-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(HostDefaults, WritesBinaryFileAndSeesOtherWritersAfterChange) {
    TempFolder dir;
    host::HostDefaults a(dir.path), b(dir.path);
    EXPECT_FALSE(a.value(kDomain, "hoverDelay"));
    ASSERT_TRUE(a.setValue(kDomain, "hoverDelay", Value(0.5)));
    EXPECT_EQ(readAll(a.pathFor(kDomain)).substr(0, 8), "bplist00");
    EXPECT_EQ(b.value(kDomain, "hoverDelay"), Value(0.5));
    ASSERT_TRUE(b.setValue(kDomain, "showsDockIcon", Value(true)));
    // `a` re-reads because the file changed, and its next write keeps b's key.
    EXPECT_EQ(a.value(kDomain, "showsDockIcon"), Value(true));
    ASSERT_TRUE(a.setValue(kDomain, "hoverDelay", std::nullopt));
    EXPECT_EQ(b.keys(kDomain), std::vector<std::string>{"showsDockIcon"});
}

TEST(HostDefaults, DomainNamesNeverLeaveTheFolder) {
    TempFolder dir;
    host::HostDefaults d(dir.path / "prefs");
    for (std::string domain : {"../escape", "a/b", "", ".hidden"}) {
        EXPECT_FALSE(d.setValue(domain, "k", Value(1))) << domain;
        EXPECT_FALSE(d.value(domain, "k"));
    }
    EXPECT_FALSE(fs::exists(dir.path / "escape.plist"));
}

TEST(HostDefaults, UnreadableFileIsKeptAsideNotOverwritten) {
    TempFolder dir;
    host::HostDefaults d(dir.path);
    std::ofstream(d.pathFor(kDomain)) << "garbage written by someone else";
    EXPECT_FALSE(d.value(kDomain, "x"));
    ASSERT_TRUE(d.setValue(kDomain, "x", Value(1)));
    EXPECT_EQ(d.value(kDomain, "x"), Value(1));
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().find(".unreadable-") != std::string::npos) {
            ++aside;
            EXPECT_EQ(readAll(e.path()), "garbage written by someone else");
        }
    EXPECT_EQ(aside, 1);
}

TEST(HostDefaults, ConcurrentWriterProcessesLoseNoKey) {
    TempFolder dir;
    constexpr int kWriters = 6, kKeysEach = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        if (pid == 0) {
            host::HostDefaults d(dir.path);
            for (int k = 0; k < kKeysEach; ++k)
                if (!d.setValue(kDomain, "w" + std::to_string(w) + "k" + std::to_string(k), Value(std::int64_t{k})))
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
    // A writer storing large values in a loop is killed at some point of its work, several times.
    for (int round = 0; round < 5; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            host::HostDefaults d(dir.path);
            std::string big(200000, 'x');
            for (int i = 0;; ++i) d.setValue(kDomain, "big" + std::to_string(i % 3), Value(big));
        }
        ::usleep(20000 + round * 7000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        host::HostDefaults reader(dir.path);
        EXPECT_EQ(reader.value(kDomain, "keep"), Value("me")) << "round " << round;
        auto root = platform::PropertyList::decode(readAll(reader.pathFor(kDomain)));
        EXPECT_TRUE(root && root->isDictionary());
    }
}
