#include "PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierwick::host {

namespace {

// Whether this user is the one and only member of group `gid`: by primary group, or as its listed
// member. Where each user has a group of their own (and umask 002), shared folders such as the
// autostart folder are group-writable and still nobody else's to change. A group without members
// belongs to nobody in particular and does not count.
bool groupOfThisUserAlone(gid_t gid) {
    const struct group* group = ::getgrgid(gid);
    if (!group) return false;
    const struct passwd* self = ::getpwuid(::getuid());
    if (!self) return false;
    const std::string name = self->pw_name;
    bool member = false;
    for (char* const* listed = group->gr_mem; *listed; ++listed) {
        if (name != *listed) return false;
        member = true;
    }
    ::setpwent();
    while (const struct passwd* user = ::getpwent()) {
        if (user->pw_gid != gid) continue;
        if (user->pw_uid != ::getuid()) {
            ::endpwent();
            return false;
        }
        member = true;
    }
    ::endpwent();
    return member;
}

// The verdict on `path` from one look at it; `error` is errno when that look failed, else 0.
std::optional<std::string> verdict(const std::string& path, const struct stat& st, int error) {
    if (error) return path + " " + (error == ENOENT ? "does not exist" : std::strerror(error));
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    if (st.st_uid != ::getuid()) return path + " belongs to another user";
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !groupOfThisUserAlone(st.st_gid)))
        return path + " can be changed by other users";
    return std::nullopt;
}

std::optional<std::string> look(const std::string& path, int& error) {
    struct stat st {};
    error = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    return verdict(path, st, error);
}

} // namespace

std::optional<std::string> PrivateFolder::problem(const std::string& path, bool* missing) {
    if (missing) *missing = false;
    if (path.empty() || path[0] != '/') return "no folder for this user's files could be found";
    int error = 0;
    auto found = look(path, error);
    if (missing) *missing = error == ENOENT;
    return found;
}

std::optional<std::string> PrivateFolder::make(const std::string& path) {
    if (path.empty() || path[0] != '/') return problem(path);
    // A folder already there costs one look; only a missing one is made, folder by folder.
    int error = 0;
    auto found = look(path, error);
    if (error != ENOENT) return found;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) == 0) {
            // Whatever the umask took away: the folder is this user's to enter and change.
            ::chmod(part.c_str(), 0700);
        } else if (errno != EEXIST) {
            return part + " could not be made: " + std::strerror(errno);
        }
    }
    return problem(path);
}

std::optional<std::string> PrivateFolder::open(const std::string& path, int& fd) {
    fd = -1;
    if (path.empty() || path[0] != '/') return problem(path);
    const int opened = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    const int error = opened < 0 || ::fstat(opened, &st) != 0 ? errno : 0;
    auto found = verdict(path, st, error);
    if (found && opened >= 0) ::close(opened);
    if (!found) fd = opened;
    return found;
}

} // namespace pierwick::host
