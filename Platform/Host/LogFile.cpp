/*
 * Appends lines to a private log file, opening it anew for each line and keeping one older file
 * beside it.
 */
#include "LogFile.h"

#include "PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierwick::host {

namespace {
int openForAppending(const std::string& path) {
    // A symbolic link at the path is not followed, and a new file is for its owner only.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
}
} // namespace

bool LogFile::append(const std::string& line) const {
    if (PrivateFolder::make(folder_)) return false;
    const std::string file = path();
    int fd = openForAppending(file);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // An empty file is not moved aside, so a line longer than the limit is still written.
    if (st.st_size + static_cast<long>(line.size()) > kMaxBytes && st.st_size > 0) {
        ::close(fd);
        ::rename(file.c_str(), (file + ".1").c_str());
        fd = openForAppending(file);
        if (fd < 0) return false;
    }
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return ok;
}

} // namespace pierwick::host
