/*
 * Creates, recognises and removes the symbolic links that lead from AI tools' skills folders and
 * the user's command folder into the app bundle. The file system is the only record: the queries
 * read the links afresh, and refresh() copies the state of the skill links into linked_ for
 * observers. Both setters remove a link of the app's own before creating a new one, so switching
 * on again points it at the present bundle, and both end with refresh(). Failures with skill links
 * are kept per tool in errors_ until the next setLinked() for that tool.
 */
#include "Pierwick/settings/AgentConnections.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace pierwick {

namespace {

// The destination of the symbolic link at `path`; none when there is no link there.
std::optional<std::string> linkDestination(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself and doesn't follow it, so a link whose target is
    // gone is still found.
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return std::nullopt;
    auto target = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    return target.string();
}

// The path with its links resolved as far as it exists, else as written.
fs::path real(const std::string& path) {
    std::error_code ec;
    // Links must be resolved before paths are compared: on macOS /tmp is itself a link to
    // /private/tmp, so the same folder can be written two ways.
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? fs::path(path).lexically_normal() : resolved;
}

// Whether `path` is `folder` or lies inside it.
bool isWithin(const fs::path& path, const fs::path& folder) {
    // Compares whole path components, not characters: "/tmpfiles/a" isn't within "/tmp". A folder
    // written "/tmp/" ends in an empty component, which the second test below accepts, so "/tmp/a"
    // still counts as inside it.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end() || (std::next(f) == folder.end() && f->empty());
}

// Goes by the text of the destination, with case respected. A link into a moved or deleted copy of
// the app is thus still recognised and can be cleaned up.
bool isOwnLink(const std::string& path) {
    auto destination = linkDestination(path);
    return destination && destination->find(AgentConnections::kOwnMark) != std::string::npos;
}

} // namespace

AgentConnections::AgentConnections(Context context) : c_(std::move(context)) {}

std::string AgentConnections::configDirectory(SkillHost host) const {
    // A relative or empty value would place the link wherever the app happens to run; only an
    // absolute folder is taken.
    if (auto value = c_.environment(SkillHosts::environmentVariable(host));
        value && !value->empty() && fs::path(*value).is_absolute())
        return *value;
    return (fs::path(c_.home) / SkillHosts::defaultFolder(host)).string();
}

std::string AgentConnections::skillLinkPath(SkillHost host) const {
    return (fs::path(configDirectory(host)) / "skills" / "pierwick").string();
}

std::optional<std::string> AgentConnections::skillSourceURL() const {
    std::string folder = c_.bundle.resourcesPath() + "/Skills/pierwick";
    std::error_code ec;
    // Without the folder in the bundle there is nothing to link to; setLinked() turns the empty
    // result into an error text.
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

std::string AgentConnections::executablePath() const {
    std::string path = c_.bundle.executablePath();
    return path.empty() ? kFallbackExecutable : path;
}

std::string AgentConnections::commandPath() const {
    return (fs::path(c_.home) / kCommandPath).string();
}

std::string AgentConnections::displayPath(const std::string& path) const {
    std::string home = c_.home;
    // Trailing slashes go first, so a home of "/home/al/" still turns "/home/al/x" into "~/x".
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // A home of "/" would match every absolute path, so it is never shortened.
    if (home.empty() || home == "/" || !path.starts_with(home)) return path;
    // The character after the home must be a slash or the end of the path; otherwise "/home/alice"
    // would become "~ice" for the home "/home/al".
    if (path.size() == home.size() || path[home.size()] == '/') return "~" + path.substr(home.size());
    return path;
}

bool AgentConnections::bundleInPassingPlace() const {
    const fs::path bundle = real(c_.bundle.bundlePath());
    if (bundle.empty()) return false;
    std::vector<std::string> passing = {"/tmp", "/var/tmp", c_.downloads};
    if (auto tmp = c_.environment("TMPDIR")) passing.push_back(*tmp);
    // Empty and relative entries are skipped, since they name no fixed folder. Both sides go
    // through real(), so differently written paths still match.
    for (const auto& folder : passing)
        if (!folder.empty() && fs::path(folder).is_absolute() && isWithin(bundle, real(folder))) return true;
    std::error_code ec;
    // Climbs from the bundle's parent to the root. The parent of the root is the root itself, so
    // the check at the end of the loop body is what stops it.
    for (fs::path folder = bundle.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (fs::exists(folder / "CMakeCache.txt", ec)) return true;
        if (folder == folder.root_path()) break;
    }
    return false;
}

bool AgentConnections::configDirectoryExists(SkillHost host) const {
    std::error_code ec;
    return fs::exists(configDirectory(host), ec);
}

bool AgentConnections::isLinked(SkillHost host) const {
    return isOwnLink(skillLinkPath(host));
}

// Stricter than isOwnLink(): the destination must equal the running app's executable path exactly.
// A link to another copy of the app counts as not installed, yet setCommandInstalled() may still
// replace it.
bool AgentConnections::isCommandInstalled() const {
    auto destination = linkDestination(commandPath());
    return destination && *destination == executablePath();
}

void AgentConnections::refresh() {
    std::set<SkillHost> now;
    for (SkillHost host : SkillHosts::kAll)
        if (isLinked(host)) now.insert(host);
    linked_.set(std::move(now));
}

// Edits a copy and sets the whole map, so the change passes through the observable. The same is
// done when an error is cleared.
void AgentConnections::setError(SkillHost host, std::string text) {
    auto errors = errors_.get();
    errors[host] = std::move(text);
    errors_.set(std::move(errors));
}

void AgentConnections::setLinked(SkillHost host, bool on) {
    // The last attempt's error is dropped first, so what remains afterwards belongs to this
    // attempt.
    if (errors_.get().count(host)) {
        auto errors = errors_.get();
        errors.erase(host);
        errors_.set(std::move(errors));
    }
    const std::string link = skillLinkPath(host);
    std::error_code ec;
    // The lambda lets each step stop early while refresh() below still runs. In the first step,
    // remove() returning false without an error means the link was already gone, which is no
    // failure.
    [&] {
        // Only our own link is ever removed; removing a link never touches what it points at.
        if (isOwnLink(link) && !fs::remove(link, ec) && ec) return setError(host, ec.message());
        if (!on) return;
        auto source = skillSourceURL();
        if (!source)
            return setError(host, std::make_error_code(std::errc::no_such_file_or_directory).message());
        // An own link was removed above, so whatever is found here belongs to someone else.
        // exists() follows links, so a dangling one passes this test and is stopped by the
        // creation step instead.
        if (fs::exists(link, ec))
            return setError(host,
                            displayPath(link) +
                                " already exists and isn\u2019t Pierwick\u2019s, so it was left alone.");
        fs::create_directories(fs::path(link).parent_path(), ec);
        if (ec) return setError(host, ec.message());
        // Creating a link never replaces anything already there (a dangling foreign link included).
        fs::create_directory_symlink(*source, link, ec);
        if (ec) setError(host, ec.message());
    }();
    refresh();
}

// Reports no error to the caller; isCommandInstalled() tells whether the link is in place
// afterwards.
void AgentConnections::setCommandInstalled(bool on) {
    const std::string command = commandPath();
    std::error_code ec;
    if (isOwnLink(command)) fs::remove(command, ec);
    if (on) {
        fs::create_directories(fs::path(command).parent_path(), ec);
        // Fails, and leaves it alone, when anything is at the command's place.
        fs::create_symlink(executablePath(), command, ec);
    }
    refresh();
}

} // namespace pierwick
