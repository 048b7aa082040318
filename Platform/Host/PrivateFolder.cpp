#include "PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pierwick::host {

std::optional<std::string> PrivateFolder::problem(const std::string& path) {
    if (path.empty() || path[0] != '/') return "no folder for this user's files could be found";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path + " " + (errno == ENOENT ? "does not exist" : std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    if (st.st_uid != ::getuid()) return path + " belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return path + " can be changed by other users";
    return std::nullopt;
}

std::optional<std::string> PrivateFolder::make(const std::string& path) {
    if (path.empty() || path[0] != '/') return problem(path);
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return part + " could not be made: " + std::strerror(errno);
    }
    return problem(path);
}

} // namespace pierwick::host
