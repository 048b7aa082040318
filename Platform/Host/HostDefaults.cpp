#include "HostDefaults.h"

#include "Platform/PropertyList.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pierwick::host {

using platform::Value;
using platform::ValueDict;

namespace {

bool readFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool makeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// A domain name becomes a file name; anything that could leave the folder is refused.
bool validDomain(const std::string& domain) {
    if (domain.empty() || domain[0] == '.') return false;
    for (char c : domain)
        if (c == '/' || c == '\0') return false;
    return true;
}

} // namespace

HostDefaults::HostDefaults(std::string folder) : folder_(std::move(folder)) {}

std::string HostDefaults::defaultFolder() {
    if (const char* d = std::getenv("PIERWICK_DEFAULTS_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/Pierwick/Preferences";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/Pierwick/Preferences";
}

std::string HostDefaults::pathFor(const std::string& domain) const { return folder_ + "/" + domain + ".plist"; }

bool HostDefaults::load(const std::string& domain, Cache& cache) {
    std::string path = pathFor(domain);
    struct stat st {};
    cache.loaded = true;
    cache.values.clear();
    if (::stat(path.c_str(), &st) != 0) {
        cache.size = -1;
        cache.ino = 0;
        return true;
    }
    cache.dev = st.st_dev;
    cache.ino = st.st_ino;
    cache.mtime = st.st_mtim;
    cache.size = st.st_size;
    std::string bytes;
    if (!readFile(path, bytes)) return false;
    auto root = platform::PropertyList::decode(bytes);
    if (!root || !root->isDictionary()) return false;
    cache.values = *root->asDictionary();
    return true;
}

HostDefaults::Cache& HostDefaults::refresh(const std::string& domain) {
    Cache& cache = caches_[domain];
    struct stat st {};
    bool exists = ::stat(pathFor(domain).c_str(), &st) == 0;
    bool same = cache.loaded && (exists ? (st.st_ino == cache.ino && st.st_dev == cache.dev &&
                                           st.st_size == cache.size && st.st_mtim.tv_sec == cache.mtime.tv_sec &&
                                           st.st_mtim.tv_nsec == cache.mtime.tv_nsec)
                                        : cache.size == -1);
    if (!same) load(domain, cache);
    return cache;
}

std::optional<Value> HostDefaults::value(const std::string& domain, const std::string& key) {
    if (!validDomain(domain)) return std::nullopt;
    std::lock_guard lock(mutex_);
    Cache& cache = refresh(domain);
    auto it = cache.values.find(key);
    if (it == cache.values.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> HostDefaults::keys(const std::string& domain) {
    std::vector<std::string> out;
    if (!validDomain(domain)) return out;
    std::lock_guard lock(mutex_);
    for (auto& [k, v] : refresh(domain).values) out.push_back(k);
    return out;
}

bool HostDefaults::synchronize(const std::string& domain) {
    if (!validDomain(domain)) return false;
    std::lock_guard lock(mutex_);
    Cache& cache = caches_[domain];
    return load(domain, cache);
}

bool HostDefaults::setValue(const std::string& domain, const std::string& key, const std::optional<Value>& value) {
    if (!validDomain(domain) || !makeFolders(folder_)) return false;
    std::lock_guard guard(mutex_);
    std::string path = pathFor(domain);
    std::string lockPath = path + ".lock";
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return false;
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }

    bool ok = false;
    Cache& cache = caches_[domain];
    if (!load(domain, cache)) {
        // Another program left something we cannot read: keep it aside rather than overwrite it.
        std::string aside = path + ".unreadable-" + std::to_string(std::time(nullptr));
        ::rename(path.c_str(), aside.c_str());
        cache.values.clear();
    }
    ValueDict next = cache.values;
    if (value) next[key] = *value;
    else next.erase(key);

    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd >= 0) {
        std::string bytes = platform::PropertyList::encodeBinary(Value(next));
        struct stat st {};
        bool written = writeAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
        ::close(fd);
        if (written && ::rename(name.data(), path.c_str()) == 0) {
            // The renamed file is what we just wrote: remember it without reading it back.
            ok = true;
            cache.values = std::move(next);
            cache.dev = st.st_dev;
            cache.ino = st.st_ino;
            cache.mtime = st.st_mtim;
            cache.size = st.st_size;
        } else {
            ::unlink(name.data());
        }
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok;
}

} // namespace pierwick::host
