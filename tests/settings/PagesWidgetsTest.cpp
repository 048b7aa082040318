// The AI and About pages as Qt widgets on the offscreen platform: the tool rows and the command switch
// over real links in a temporary home, and the About page's icon, buttons and links.

#include "support/SharedModelsFixture.h"

#include "Pierwick/settings/AISettingsView.h"
#include "Pierwick/settings/AboutPage.h"
#include "Pierwick/settings/AboutView.h"
#include "support/OffscreenApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pierwick;
namespace fs = std::filesystem;

namespace {

struct AIPageRows : ::testing::Test {
    AIPageRows() {
        test::offscreenApp();
        fs::remove_all(home);
        fs::create_directories(home);
        f.sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
    }
    ~AIPageRows() override { fs::remove_all(home); }
    std::unique_ptr<AISettingsView> open() {
        auto page = std::make_unique<AISettingsView>(
            *f.services, AgentConnections::Context{.home = home.string(),
                                                   .environment = [](const char*) { return std::nullopt; },
                                                   .bundle = f.sim.bundle});
        page->show();
        f.sim.loop.runPending();
        return page;
    }
    fs::path home = fs::temp_directory_path() / ("pierwick-ai-" + std::to_string(::getpid()));
    test::SharedModelsFixture f;
};

TEST_F(AIPageRows, ToolRowsFollowTheirFoldersAndLinksAndTheSwitchShowsWhatIsOnDisk) {
    auto page = open();
    auto buttons = page->findChildren<QPushButton*>();
    auto linkButtons = [&] {
        std::vector<QPushButton*> out;
        for (auto* b : page->findChildren<QPushButton*>())
            if (b->text() == "Link Skill" || b->text() == "Unlink") out.push_back(b);
        return out;
    };
    ASSERT_EQ(linkButtons().size(), 2u);
    for (auto* b : linkButtons())
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(test::childWithText<QLabel>(*page, "Not installed"));
    // Outside /Applications the page warns.
    EXPECT_TRUE(test::childWithText<QLabel>(
        *page, QString::fromUtf8("This copy of Pierwick isn\u2019t in your Applications "
                                 "folder. Move it there first, or links will point at a path "
                                 "that may not last.")));

    fs::create_directories(home / ".codex");
    page->hide();
    page->show(); // appearing again re-reads the folders and links
    f.sim.loop.runPending();
    QPushButton* codex = linkButtons()[1];
    EXPECT_TRUE(codex->isEnabled());
    codex->click();
    f.sim.loop.runPending();
    EXPECT_EQ(codex->text(), "Unlink");
    EXPECT_TRUE(fs::is_symlink(home / ".codex/skills/pierwick"));
    EXPECT_TRUE(
        test::childWithText<QLabel>(*page, QString::fromUtf8("Linked \u00b7 ~/.codex/skills/pierwick")));

    // A foreign file where the command goes: the switch springs back.
    fs::create_directories(home / ".local/bin");
    std::ofstream(home / ".local/bin/pierwick") << "mine";
    auto* install = page->findChild<QCheckBox*>("installCommand");
    install->click();
    EXPECT_FALSE(install->isChecked());
    fs::remove(home / ".local/bin/pierwick");
    install->click();
    EXPECT_TRUE(install->isChecked());
    EXPECT_TRUE(fs::is_symlink(home / ".local/bin/pierwick"));
}

TEST(AboutPageWidgets, ButtonsOpenTheGuideTheFeedbackWindowAndTheLinks) {
    test::offscreenApp();
    test::SharedModelsFixture f;
    f.sim.bundle.info_["CFBundleName"] = "My App";
    int guides = 0, feedbacks = 0;
    AboutView view(
        *f.services, [&] { ++guides; }, [&] { ++feedbacks; });
    view.show();
    test::childWithText<QPushButton>(view, QString::fromUtf8("Welcome Guide\u2026"))->click();
    test::childWithText<QPushButton>(view, QString::fromUtf8("Send Feedback\u2026"))->click();
    EXPECT_EQ(guides, 1);
    EXPECT_EQ(feedbacks, 1);
    for (const auto& link : AboutPage::links("My App")) {
        test::childWithText<QPushButton>(view, QString::fromStdString(link.title))->click();
        EXPECT_EQ(f.sim.workspace.openedURLs.back(), link.address);
    }
    EXPECT_EQ(f.sim.workspace.openedURLs.size(), 4u);
    EXPECT_NE(f.sim.workspace.openedURLs[0].find("/apps/my-app"), std::string::npos);
}

// The app's icon as it is in force: the bundle's own (the file its Info.plist names) while no picture
// is chosen, the chosen one, drawn again each time the page is shown.
TEST(AboutPageWidgets, ShowsTheBundleIconUntilAPictureIsChosen) {
    test::offscreenApp();
    test::SharedModelsFixture f;
    f.sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
    // A bundle icon other than Razo's drawing, so that the page is seen to take the file named.
    f.sim.bundle.info_["CFBundleIconFile"] = "AppIcons/Frame-Default";
    struct Restore {
        ~Restore() { QApplication::setWindowIcon(QIcon()); }
    } restore;
    AboutView view(
        *f.services, [] {}, [] {});
    QLabel* icon = nullptr;
    for (auto* label : view.findChildren<QLabel*>())
        if (label->size() == QSize(96, 96)) icon = label;
    ASSERT_TRUE(icon);
    const auto drawing = [&](const std::string& file) {
        return QIcon(QString::fromStdString(f.sim.bundle.resourcesPath() + "/" + file))
            .pixmap(icon->size(), icon->devicePixelRatioF())
            .toImage();
    };
    view.show();
    EXPECT_EQ(icon->pixmap().toImage(), drawing("AppIcons/Frame-Default.png"));
    view.hide();
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(f.sim.bundle.resourcesPath() + "/AppIcons/Crest-Default.png")));
    view.show();
    EXPECT_EQ(icon->pixmap().toImage(), drawing("AppIcons/Crest-Default.png"));
}

} // namespace
