// The log of the app and the helper: the journal's native socket when it is reachable, else a private
// log file of bounded size; the privacy rule holds in both.

#include "Pierwick/core/Logger.h"
#include "Platform/Host/JournalSocket.h"
#include "Platform/Host/LogFile.h"
#include "Platform/Host/SystemLog.h"
#include "Platform/Trace.h"

#include "support/JournalListener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh directory under /tmp and points XDG_STATE_HOME into it, so a log file
// appears at state/Pierwick below dir. Environment variables belong to the whole process, so
// TearDown clears the ones that would lead a later test to a removed directory.
struct HostLog : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/pierwick-log-XXXXXX";
        dir = ::mkdtemp(tmpl);
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        ::unsetenv("PIERWICK_LOG_FILE");
    }
    void TearDown() override {
        ::unsetenv("PIERWICK_JOURNAL_SOCKET");
        ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }
    // A file that doesn't exist reads as an empty string, so a missing log shows up as a failed
    // search and not as an exception.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(HostLog, TheJournalGetsEachLineWithItsFieldsAndPrivateValuesStayPrivate) {
    test::JournalListener journal((dir / "journal.socket").string());
    ASSERT_TRUE(journal.listening());
    ::setenv("PIERWICK_JOURNAL_SOCKET", (dir / "journal.socket").c_str(), 1);
    host::SystemLog log("PierwickHelper");
    // Only the argument marked public may appear in clear. The unmarked one becomes <private> as a
    // whole, its line feed included.
    Logger(log, "helper").error("Couldn't open %{public}s for %s", {"Pierwick", "secret\nuser"});
    // The line feed sits in the text itself here, and the message has to come back as one entry,
    // not two.
    Logger(log, "helper").notice("two\nlines");
    auto entries = journal.until("two\nlines", 10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["MESSAGE"], "Couldn't open Pierwick for <private>");
    // Syslog severities: 3 is an error, 5 a notice.
    EXPECT_EQ(entries[0]["PRIORITY"], "3");
    EXPECT_EQ(entries[0]["SUBSYSTEM"], "com.quillmoor.pierwick");
    EXPECT_EQ(entries[0]["CATEGORY"], "helper");
    EXPECT_EQ(entries[0]["SYSLOG_IDENTIFIER"], "PierwickHelper");
    EXPECT_EQ(entries[1]["PRIORITY"], "5");
    // The file is a fallback, not a second copy: nothing is written to it while the journal takes
    // the lines.
    EXPECT_FALSE(fs::exists(dir / "state/Pierwick/PierwickHelper.log"));
}

TEST_F(HostLog, WithoutAJournalLinesGoToAPrivateFileThatIsRotated) {
    ::setenv("PIERWICK_JOURNAL_SOCKET", (dir / "nobody-listens").c_str(), 1);
    host::SystemLog log("Pierwick");
    // Numbers fall under the privacy rule too: a plain %d hides 42 just as %s would.
    Logger(log, "launch").notice("Taking over from Pierwick pid %d, an older build.", {"42"});
    const fs::path file = dir / "state/Pierwick/Pierwick.log";
    EXPECT_NE(slurp(file).find(
                  "com.quillmoor.pierwick[launch] Taking over from Pierwick pid <private>, an older build."),
              std::string::npos)
        << slurp(file);
    struct stat folder {
    }, f{};
    ASSERT_EQ(::stat((dir / "state/Pierwick").c_str(), &folder), 0);
    ASSERT_EQ(::stat(file.c_str(), &f), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: the owner alone may
    // enter the folder or read the file.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(f.st_mode & 0777, 0600u);

    // Past 1 MB the file starts again and one older copy is kept.
    host::LogFile direct((dir / "state/Pierwick").string(), "Pierwick.log");
    const std::string line(1000, 'x');
    // 2500 lines of 1001 bytes make 2,502,500 bytes, more than twice the limit. The file therefore
    // has to start again at least twice, and the second time is what could leave a ".2" behind.
    for (int i = 0; i < 2500; ++i)
        ASSERT_TRUE(direct.append(line + "\n"));
    EXPECT_LE(fs::file_size(file), static_cast<uintmax_t>(host::LogFile::kMaxBytes));
    EXPECT_LE(fs::file_size(file.string() + ".1"), static_cast<uintmax_t>(host::LogFile::kMaxBytes));
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
}

TEST_F(HostLog, TracesAreWrittenOnlyForTheCategoriesPierwickDebugNames) {
    // Names are split at commas and trimmed, and the empty ones between or after commas are
    // dropped.
    EXPECT_EQ(host::SystemLog::categories(" snapping, x11 ,,modifier-drag,"),
              (std::set<std::string>{"snapping", "x11", "modifier-drag"}));
    EXPECT_TRUE(host::SystemLog::categories("").empty());

    ::setenv("PIERWICK_JOURNAL_SOCKET", (dir / "nobody-listens").c_str(), 1);
    ::setenv("PIERWICK_DEBUG", "snapping", 1);
    // The variable is cleared again right after this line, so the traces below come out right only
    // if the log takes in the categories while it is constructed.
    host::SystemLog log("Pierwick");
    ::unsetenv("PIERWICK_DEBUG");
    int built = 0;
    // Wraps a text in a callable that counts its calls, so built tells whether a trace asked for
    // its text at all.
    const auto text = [&](const char* t) {
        return [&built, t] {
            ++built;
            return std::string(t);
        };
    };
    platform::Trace(log, Logger::kSubsystem, "snapping")(text("zone left half"));
    platform::Trace(log, Logger::kSubsystem, "shortcuts")(text("never built"));
    // The "shortcuts" trace must not even build its text, so a category that is off costs no
    // formatting.
    EXPECT_EQ(built, 1);
    const std::string written = slurp(dir / "state/Pierwick/Pierwick.log");
    EXPECT_NE(written.find("com.quillmoor.pierwick[snapping] zone left half"), std::string::npos) << written;
    EXPECT_EQ(written.find("never built"), std::string::npos);
}

} // namespace
