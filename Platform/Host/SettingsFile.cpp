#include "SettingsFile.h"

#include "PrivateFolder.h"

#include "Platform/Descriptors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace pierwick::host {

namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The one temporary file of `name`: only a writer holding the domain's lock uses it, so whatever is
// there when it starts was left by a killed writer.
std::string temporaryName(const std::string& name) {
    return "." + name + ".pierwick-write";
}

// Renames without ever replacing an existing file.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a new link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

SettingsFile::Contents SettingsFile::read() const {
    Contents c;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT) return c;
        c.state = Contents::State::unreadable;
        c.reason = std::strerror(errno);
        return c;
    }
    c.state = Contents::State::unreadable;
    // Never opened unless it is a regular file: opening a device or a pipe may block or have effects.
    if (!S_ISREG(st.st_mode)) {
        c.reason = "it is not a regular file";
        return c;
    }
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        c.reason = std::strerror(errno);
        return c;
    }
    if (::fstat(fd, &c.identity) != 0 || !S_ISREG(c.identity.st_mode)) {
        ::close(fd);
        c.reason = "it is not a regular file";
        return c;
    }
    // Read through a buffer on the stack: nothing to clear first.
    char buffer[16 * 1024];
    bool failed = false;
    c.bytes.reserve(static_cast<size_t>(std::min<off_t>(c.identity.st_size, kMaxBytes)) + 1);
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        c.bytes.append(buffer, static_cast<size_t>(n));
        if (c.bytes.size() > static_cast<size_t>(kMaxBytes)) break;
    }
    ::close(fd);
    if (failed)
        c.reason = "it could not be read to its end";
    else if (c.bytes.size() > static_cast<size_t>(kMaxBytes))
        c.reason = "it is larger than 16 MB";
    else
        c.state = Contents::State::read;
    if (c.state != Contents::State::read) c.bytes.clear();
    return c;
}

std::string SettingsFile::target() const {
    std::string p = path_;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return p;
        std::string next(buf, static_cast<size_t>(n));
        p = next[0] == '/' ? next : folderOf(p) + "/" + next;
    }
    return p;
}

std::string SettingsFile::aside() const {
    // A regular file behind a link is moved beside itself, so the link keeps its place; anything else
    // (a pipe, a device, a link to one) is moved away from the settings path.
    struct stat st {};
    const std::string t = target();
    const std::string moved = ::stat(t.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? t : path_;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = moved + ".unreadable-" + stamp;
    for (int n = 1; n <= 1000; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        if (renameNoReplace(moved, name)) return name;
        if (errno != EEXIST) return {};
    }
    return {};
}

std::optional<struct stat> SettingsFile::replace(const std::string& bytes) const {
    const std::string t = target();
    const std::string folder = folderOf(t), name = nameOf(t);
    if (t != path_ && PrivateFolder::problem(folder)) return std::nullopt;
    const std::string temp = folder + "/" + temporaryName(name);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, 0600);
    // Whatever is in the way was left by a killed writer.
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), flags, 0600);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    bool written = platform::writeAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (written && ::rename(temp.c_str(), t.c_str()) == 0) return st;
    ::unlink(temp.c_str());
    return std::nullopt;
}

} // namespace pierwick::host
