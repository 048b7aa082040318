// The AI page as a user meets it, on the offscreen platform (its rows drawn again when shown: in
// PagesWidgetsTest.cpp): the warning only for a copy in a place that may not last, the skill folder shown
// in the file manager whatever its path holds, and home folders written as "~" only as a whole.

#include "Pierwick/settings/AISettingsView.h"
#include "Platform/Host/QtFileViewer.h"
#include "support/OffscreenApp.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"
#include "support/WaitUntil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace pierwick;

namespace {

struct AIPage : ::testing::Test {
    AIPage() {
        test::offscreenApp();
        fs::remove_all(root);
        fs::create_directories(home);
        useBundle(root / "apps" / "Pierwick.app");
    }
    ~AIPage() override { fs::remove_all(root); }

    void useBundle(const fs::path& bundle) {
        fs::create_directories(bundle / "Contents/Resources/Skills/pierwick");
        sim.bundle.bundle_ = bundle.string();
        sim.bundle.executable_ = (bundle / "Contents/MacOS/Pierwick").string();
    }
    AgentConnections::Context context(std::string downloads = {}) {
        return {.home = home.string(),
                .environment = [this](const char* name) -> std::optional<std::string> {
                    auto it = env.find(name);
                    if (it == env.end()) return std::nullopt;
                    return it->second;
                },
                .bundle = sim.bundle,
                .downloads = std::move(downloads)};
    }
    static bool shows(QWidget& page, const QString& text) {
        for (auto* label : page.findChildren<QLabel*>())
            if (label->text().contains(text) && label->isVisibleTo(&page)) return true;
        return false;
    }

    fs::path root = fs::temp_directory_path() / ("pierwick-ai-" + std::to_string(::getpid()));
    fs::path home = root / "home";
    std::map<std::string, std::string> env;
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
};

bool inTemporaryFolder(const std::string& path) {
    return path.rfind("/tmp/", 0) == 0 || path.rfind("/var/tmp/", 0) == 0;
}

TEST_F(AIPage, TheWarningIsOnlyForACopyInAPlaceThatMayNotLast) {
    env["TMPDIR"] = "/scratch/session";
    struct Case {
        std::string bundle;
        bool warns;
    } cases[] = {
        {"/tmp/unpacked/Pierwick.app", true},
        {"/var/tmp/Pierwick.app", true},
        {"/scratch/session/x/Pierwick.app", true},
        {"/home/tester/Downloads/Pierwick.app", true},
        {PIERWICK_BUNDLE_DIR, true}, // a build folder: its parent holds CMakeCache.txt
        {"/opt/Pierwick.app", false},
        {"/usr/lib/pierwick/Pierwick.app", false},
        {"/home/tester/.local/share/Pierwick.app", false},
        {"/home/tester/Applications/Pierwick.app", false},
        {"/Applications/Pierwick.app", false},
        // The source folder holds no CMakeCache.txt: only a temporary clone's is warned of.
        {std::string(PIERWICK_SOURCE_DIR) + "/Pierwick.app", inTemporaryFolder(PIERWICK_SOURCE_DIR)},
    };
    for (const Case& c : cases) {
        sim.bundle.bundle_ = c.bundle;
        AgentConnections connections(context("/home/tester/Downloads"));
        EXPECT_EQ(connections.bundleInPassingPlace(), c.warns) << c.bundle;
    }
    // The page shows it from the same rule.
    useBundle(root / "Pierwick.app");
    AISettingsView temporary(services, context());
    EXPECT_TRUE(shows(temporary, "isn\u2019t in your Applications folder"));
    sim.bundle.bundle_ = "/opt/Pierwick.app";
    AISettingsView lasting(services, context());
    EXPECT_FALSE(shows(lasting, "isn\u2019t in your Applications folder"));
}

TEST_F(AIPage, HomeIsWrittenAsATildeOnlyAsAWholeLeadingFolder) {
    AgentConnections c(context());
    const std::string h = home.string();
    EXPECT_EQ(c.displayPath(h + "/.claude/skills/pierwick"), "~/.claude/skills/pierwick");
    EXPECT_EQ(c.displayPath(h), "~");
    EXPECT_EQ(c.displayPath(h + "x/.claude"), h + "x/.claude"); // "/…/home" is no part of "/…/homex"
    EXPECT_EQ(c.displayPath("/data" + h + "/.claude"), "/data" + h + "/.claude");
}

// A file manager on the session bus that notes what it was asked to show.
struct FakeFileManager : QDBusVirtualObject {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "pierwick-test-file-manager");
    QStringList shown;

    bool start() {
        return bus.isConnected() && bus.registerVirtualObject(host::QtFileViewer::kPath, this) &&
               bus.registerService(host::QtFileViewer::kService);
    }
    ~FakeFileManager() override {
        bus.unregisterService(host::QtFileViewer::kService);
        bus.unregisterObject(host::QtFileViewer::kPath);
        QDBusConnection::disconnectFromBus("pierwick-test-file-manager");
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "ShowItems") return false;
        shown += message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
};

// Waits on Qt's loop for the bus to carry a call and its answer.
::testing::AssertionResult waitOnQt(const std::string& what, const std::function<bool()>& done) {
    return test::waitUntil(what, done, 5, [] { QCoreApplication::processEvents(); });
}

TEST_F(AIPage, ShowSkillShowsTheFolderInTheFileManagerWhateverItsPathHolds) {
    useBundle(root / "my #1 100% apps" / "Pierwick.app");
    AISettingsView page(services, context());
    page.findChild<QPushButton*>("showSkill")->click();
    const std::string folder =
        (root / "my #1 100% apps/Pierwick.app/Contents/Resources/Skills/pierwick").string();
    EXPECT_EQ(sim.workspace.revealedPaths, std::vector<std::string>{folder});

    // This OS's file viewer: the file manager gets the folder's address, every odd character encoded;
    // without a file manager, the folder is opened by that address.
    const std::string url = "file://" + root.string() +
                            "/my%20%231%20100%25%20apps/Pierwick.app/Contents/"
                            "Resources/Skills/pierwick";
    EXPECT_EQ(host::QtFileViewer::fileURL(folder), url);
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    std::vector<std::string> opened;
    host::QtFileViewer viewer([&](const std::string& address) { opened.push_back(address); });
    viewer.reveal(folder);
    EXPECT_TRUE(waitOnQt("the address to be opened", [&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{url});

    FakeFileManager manager;
    ASSERT_TRUE(manager.start());
    opened.clear();
    viewer.reveal(folder);
    EXPECT_TRUE(waitOnQt("the file manager's ShowItems", [&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{QString::fromStdString(url)});
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.empty());
}

} // namespace
