// The application's icon in its windows on a real X desktop: the bundle's own picture (the file its
// Info.plist names) while no picture is chosen, the chosen picture once one is, and the bundle's again
// when Razo is chosen once more, each as the settings window's _NET_WM_ICON.

#include "AppOnDesktop.h"

#include "Platform/Host/HostDefaults.h"

#include <QImage>

#include <algorithm>

using namespace pierwick;

namespace {

using AppIconOnDesktop = test::AppOnDesktop;

// A picture as Qt hands it to the window manager: width, height, then the pixels as ARGB words.
std::vector<std::uint32_t> iconWords(const std::filesystem::path& picture) {
    const QImage image = QImage(QString::fromStdString(picture.string()))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> words{static_cast<std::uint32_t>(image.width()),
                                     static_cast<std::uint32_t>(image.height())};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        words.insert(words.end(), row, row + image.width());
    }
    return words;
}

TEST_F(AppIconOnDesktop, TheWindowsShowTheBundleIconUnlessAPictureIsChosen) {
    host::HostDefaults(dir / "prefs")
        .setValue("com.quillmoor.pierwick", "hasCompletedOnboarding", platform::Value(true));
    const auto bundleIcon = iconWords(test::kBundle / "Contents/Resources/AppIcon.png");
    const auto crest = iconWords(test::kBundle / "Contents/Resources/AppIcons/Crest-Default.png");
    ASSERT_GT(bundleIcon.size(), 2u);
    ASSERT_NE(bundleIcon, crest);

    const pid_t app = start("app.log");
    ASSERT_TRUE(test::waitUntil(
        "Settings on screen", [&] { return shows(app, "General"); }, 30))
        << test::slurp(dir / "app.log");
    xcb_window_t settings = 0;
    for (auto& [w, title] : windowsOf(app))
        if (title == "General") settings = w;
    const auto icon = [&] {
        return desktop->words(settings, x11::Atom::NetWmIcon, XCB_ATOM_CARDINAL, 1 << 20);
    };
    const auto choose = [&](const char* option) {
        const pid_t cli = start("set.log", {test::kExecutable.string(), "set", "appIcon", option});
        int status = -1;
        ASSERT_TRUE(test::waitUntil(
            "the command to end", [&] { return ::waitpid(cli, &status, WNOHANG) == cli; }, 30));
        apps.erase(std::find(apps.begin(), apps.end(), cli));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::slurp(dir / "set.log");
    };

    EXPECT_TRUE(test::waitUntil(
        "the bundle's icon", [&] { return icon() == bundleIcon; }, 10))
        << icon().size() << " words";
    choose("crest");
    EXPECT_TRUE(test::waitUntil(
        "Crest's icon", [&] { return icon() == crest; }, 10))
        << test::slurp(dir / "app.log");
    choose("rise");
    EXPECT_TRUE(test::waitUntil(
        "the bundle's icon again", [&] { return icon() == bundleIcon; }, 10))
        << test::slurp(dir / "app.log");
}

} // namespace
