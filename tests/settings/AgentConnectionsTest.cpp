// The skill and command links, in a private home folder.

#include "Pierwick/settings/AgentConnections.h"
#include "Pierwick/settings/AboutPage.h"
#include "Platform/Sim/SimBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace pierwick;

namespace {

struct Links : ::testing::Test {
    fs::path root =
        fs::temp_directory_path() / ("pierwick-links-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path home = root / "home";
    fs::path app = root / "Pierwick.app";
    std::map<std::string, std::string> env;
    sim::SimBundle bundle;
    AgentConnections c{{.home = home.string(),
                        .environment = [this](const char* name) -> std::optional<std::string> {
                            auto it = env.find(name);
                            if (it == env.end()) return std::nullopt;
                            return it->second;
                        },
                        .bundle = bundle}};

    Links() {
        fs::remove_all(root);
        fs::create_directories(home);
        fs::create_directories(app / "Contents/Resources/Skills/pierwick");
        fs::create_directories(app / "Contents/MacOS");
        bundle.bundle_ = app.string();
        bundle.executable_ = (app / "Contents/MacOS/Pierwick").string();
    }
    ~Links() override { fs::remove_all(root); }
    std::string skillSource() const { return (app / "Contents/Resources/Skills/pierwick").string(); }
};

TEST_F(Links, LinkUnlinkAndToolFoldersFromTheEnvironment) {
    fs::path codex = root / "elsewhere" / "codex";
    env["CODEX_HOME"] = codex.string();
    env["CLAUDE_CONFIG_DIR"] = "relative/claude"; // not a place: the default folder is used
    EXPECT_FALSE(c.configDirectoryExists(SkillHost::claudeCode));

    c.setLinked(SkillHost::codex, true);
    EXPECT_EQ(fs::read_symlink(codex / "skills/pierwick"), skillSource());
    c.setLinked(SkillHost::claudeCode, true);
    EXPECT_EQ(fs::read_symlink(home / ".claude/skills/pierwick"), skillSource());
    EXPECT_EQ(c.linked(), (std::set<SkillHost>{SkillHost::claudeCode, SkillHost::codex}));
    EXPECT_TRUE(c.errors().empty());
    EXPECT_EQ(c.displayPath(c.skillLinkPath(SkillHost::claudeCode)), "~/.claude/skills/pierwick");

    c.setLinked(SkillHost::codex, false);
    EXPECT_FALSE(fs::exists(fs::symlink_status(codex / "skills/pierwick")));
    c.setLinked(SkillHost::codex, false); // nothing there: nothing happens, nothing reported
    EXPECT_TRUE(c.errors().empty());
    EXPECT_EQ(c.linked(), std::set<SkillHost>{SkillHost::claudeCode});
}

TEST_F(Links, ForeignThingsAtTheLinkAreLeftAloneAndReported) {
    fs::path skills = home / ".claude/skills";
    fs::create_directories(skills / "pierwick");
    std::ofstream(skills / "pierwick/keep.txt") << "mine";
    c.setLinked(SkillHost::claudeCode, true);
    EXPECT_EQ(
        c.errors().at(SkillHost::claudeCode),
        "~/.claude/skills/pierwick already exists and isn\u2019t Pierwick\u2019s, so it was left alone.");
    EXPECT_TRUE(fs::exists(skills / "pierwick/keep.txt"));
    c.setLinked(SkillHost::claudeCode, false); // unlink never removes what is not ours
    EXPECT_TRUE(fs::exists(skills / "pierwick/keep.txt"));
    EXPECT_FALSE(c.errors().count(SkillHost::claudeCode));

    // A dangling foreign link is not followed, not replaced: creating ours fails with the system's word.
    fs::remove_all(skills / "pierwick");
    fs::create_directory_symlink(root / "gone", skills / "pierwick");
    c.setLinked(SkillHost::claudeCode, true);
    EXPECT_TRUE(c.errors().count(SkillHost::claudeCode));
    EXPECT_EQ(fs::read_symlink(skills / "pierwick"), root / "gone");

    // Our own stale link (to a moved copy) counts as linked and is replaced by a fresh one.
    fs::remove(skills / "pierwick");
    fs::create_directory_symlink("/Volumes/Old/Pierwick.app/Contents/Resources/Skills/pierwick",
                                 skills / "pierwick");
    c.refresh();
    EXPECT_TRUE(c.linked().count(SkillHost::claudeCode));
    c.setLinked(SkillHost::claudeCode, true);
    EXPECT_EQ(fs::read_symlink(skills / "pierwick"), skillSource());
    EXPECT_FALSE(c.errors().count(SkillHost::claudeCode));

    // Without a skill folder in the bundle, linking reports the missing file.
    fs::remove_all(app / "Contents/Resources/Skills");
    c.setLinked(SkillHost::codex, true);
    EXPECT_EQ(c.errors().at(SkillHost::codex),
              std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST_F(Links, TheCommandIsInstalledOnlyAsALinkToThisExecutable) {
    c.setCommandInstalled(true);
    EXPECT_TRUE(c.isCommandInstalled());
    EXPECT_EQ(fs::read_symlink(home / ".local/bin/pierwick"), bundle.executable_);
    c.setCommandInstalled(false);
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".local/bin/pierwick")));

    // A stale copy's link is ours but not installed; switching on replaces it.
    fs::create_symlink("/Volumes/Old/Pierwick.app/Contents/MacOS/Pierwick", home / ".local/bin/pierwick");
    EXPECT_FALSE(c.isCommandInstalled());
    c.setCommandInstalled(true);
    EXPECT_TRUE(c.isCommandInstalled());

    // A file of the user's is never removed; the command stays not installed.
    fs::remove(home / ".local/bin/pierwick");
    std::ofstream(home / ".local/bin/pierwick") << "#!/bin/sh\n";
    c.setCommandInstalled(true);
    EXPECT_FALSE(c.isCommandInstalled());
    c.setCommandInstalled(false);
    EXPECT_TRUE(fs::is_regular_file(home / ".local/bin/pierwick"));
}

TEST(AboutPage, LinksFromTheNameAndTheYearFromTheClock) {
    auto links = AboutPage::links("My App");
    const std::string site = "https://" + AboutPage::makerHost(); // the build's setting
    EXPECT_EQ(links[0].address, site + "/apps/my-app");
    EXPECT_EQ(links[1].address, site + "/apps/my-app/release-notes");
    EXPECT_EQ(links[3].title, "Privacy");
    // Any name makes a well-formed address on the given host: its path is percent-encoded.
    links = AboutPage::links("\u00C7a va #1?/x%", "maker.example:8443");
    EXPECT_EQ(links[0].address, "https://maker.example:8443/apps/%C3%87a-va-%231%3F%2Fx%25");
    EXPECT_EQ(links[2].address, "https://maker.example:8443/support");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(AboutPage::footer(1798761600.0 - 1), "\u00A9 2026 Quillmoor"); // 31 Dec 2026 23:59:59
    EXPECT_EQ(AboutPage::footer(1798761600.0), "\u00A9 2027 Quillmoor");
}

} // namespace
