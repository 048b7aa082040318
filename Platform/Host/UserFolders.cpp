/*
 * Finds the user's base folders, each from its environment variable if that is an absolute path,
 * else from a fixed name under the home folder. Nothing is cached or created: each call reads the
 * environment again, and an empty home makes the derived folders empty too.
 */
#include "UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pierwick::host {

std::string UserFolders::home() {
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit: the buffer doubles, say from 16384 to 32768, and growth
    // stops once it reaches 1 MiB.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

std::string UserFolders::xdg(const char* variable, const char* underHome) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    std::string h = home();
    return h.empty() ? std::string() : h + "/" + underHome;
}

std::string UserFolders::configHome() {
    return xdg("XDG_CONFIG_HOME", ".config");
}
std::string UserFolders::cacheHome() {
    return xdg("XDG_CACHE_HOME", ".cache");
}
std::string UserFolders::stateHome() {
    return xdg("XDG_STATE_HOME", ".local/state");
}
std::string UserFolders::dataHome() {
    return xdg("XDG_DATA_HOME", ".local/share");
}

} // namespace pierwick::host
