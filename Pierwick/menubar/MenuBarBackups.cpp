/*
 * Saves a backup under a time-stamped name and then thins out the older ones. write() fills a
 * hidden temporary file, renames it to its final name and calls prune(), which takes name order
 * for age. That holds because stamp() puts the largest unit first at fixed width.
 */
#include "MenuBarBackups.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace pierwick {

std::string MenuBarBackups::stamp(double secondsSince1970) {
    // Rounds down even before 1970: -0.5 becomes -1 and gives 23-59-59 of the day before, where a
    // bare cast would give 0.
    std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H-%M-%SZ", &tm);
    return buf;
}

std::optional<std::string> MenuBarBackups::write(platform::FileAccess& files, const std::string& folder,
                                                 const std::string& prefix, const std::string& extension,
                                                 double now, const std::string& bytes) {
    if (auto problem = files.makePrivateFolder(folder)) return *problem;
    std::error_code ec;
    const fs::path target = fs::path(folder) / (prefix + stamp(now) + extension);
    // In the same folder, so the rename does not cross file systems.
    const fs::path temporary = fs::path(folder) / ("." + target.filename().string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write also shows up here, since the stream keeps its error state.
        if (!out.flush()) {
            fs::remove(temporary, ec);
            return "couldn't write " + target.string();
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return "couldn't write " + target.string();
    }
    prune(folder, prefix);
    return std::nullopt;
}

void MenuBarBackups::prune(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (names.size() <= static_cast<size_t>(kKept)) return;
    // With 23 names, indexes 0 to 2 go, the three oldest. A file that cannot be removed is passed
    // over.
    for (size_t i = 0; i + kKept < names.size(); ++i)
        fs::remove(fs::path(folder) / names[i], ec);
}

} // namespace pierwick
