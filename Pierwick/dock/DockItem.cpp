/*
 * Turns the address text of a Dock item into one canonical spelling and answers questions about
 * the item through it. The stored URL becomes a plain path in bundlePath, which is then either
 * handed to the workspace for the bundle's identifier or compared with the paths of running
 * applications. The widget choice builds on that identifier. An item without a URL gets an empty
 * answer at every one of these steps.
 */
#include "DockItem.h"

#include "Pierwick/core/Preferences.h"

#include <filesystem>

namespace pierwick {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two digits must follow the percent sign: "%41" gives 4 * 16 + 1 = 65, the letter A,
        // while "%4" at the end fails the whole text.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        // A decoded NUL would end the path early for C string interfaces, so "%00" is refused.
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

} // namespace

std::optional<std::string> DockItem::standardizedFileURL(const std::string& text) {
    static constexpr std::string_view scheme = "file://";
    if (text.size() < scheme.size() || text.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string rest = text.substr(scheme.size());
    if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    // Cut before decoding, so an escaped "%3F" or "%23" stays part of the file name.
    if (auto q = rest.find_first_of("?#"); q != std::string::npos) rest.erase(q);
    auto decoded = percentDecoded(rest);
    if (!decoded) return std::nullopt;
    // The slash is noted now and put back once at the end: "/Applications/./Mail.app//" becomes
    // "/Applications/Mail.app/".
    const bool directory = decoded->back() == '/';
    std::string path = std::filesystem::path(*decoded).lexically_normal().generic_string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (directory && path != "/") path += '/';
    return "file://" + path;
}

std::optional<std::string> DockItem::bundlePath() const {
    if (!bundleURL) return std::nullopt;
    std::string path = bundleURL->substr(7);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> DockItem::bundleIdentifier(platform::Workspace& workspace) const {
    auto path = bundlePath();
    if (!path) return std::nullopt;
    return workspace.bundleIdentifier(*path);
}

std::optional<platform::RunningApplication>
DockItem::runningApplication(platform::Workspace& workspace) const {
    auto path = bundlePath();
    if (!path) return std::nullopt;
    for (auto& app : workspace.runningApplications()) {
        if (app.bundlePath.empty()) continue;
        // Brought to the same form as bundlePath's result, since the comparison is plain text
        // equality.
        std::string theirs = std::filesystem::path(app.bundlePath).lexically_normal().generic_string();
        while (theirs.size() > 1 && theirs.back() == '/')
            theirs.pop_back();
        if (theirs == *path) return app;
    }
    return std::nullopt;
}

std::optional<PreviewWidget> DockItem::widget(platform::Workspace& workspace,
                                              const Preferences& preferences) const {
    auto identifier = bundleIdentifier(workspace);
    if (!identifier) return std::nullopt;
    if (preferences.nowPlayingWidgetEnabled.get())
        if (auto player = fromRaw<MusicPlayer>(*identifier)) return PreviewWidget::nowPlaying(*player);
    if (preferences.calendarWidgetEnabled.get() && *identifier == "com.apple.iCal")
        return PreviewWidget::calendar();
    return std::nullopt;
}

} // namespace pierwick
