/*
 * Keeps each domain's settings in memory beside the identity of the file they came from, and goes
 * back to the disk when that identity no longer matches. Reads pass through refresh(), which calls
 * load() when needed; writes take the domain's file lock, load afresh, apply the changes to a copy
 * and replace the file. One mutex guards the caches and the set of messages already told, so the
 * private helpers expect it to be held.
 */
#include "HostDefaults.h"

#include "Platform/PropertyList.h"
#include "PrivateFolder.h"
#include "SettingsFile.h"
#include "UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pierwick::host {

using platform::Value;
using platform::ValueDict;

namespace {

// A domain name becomes a file name; anything that could leave the folder is refused.
bool validDomain(const std::string& domain) {
    // The leading dot rules out "." and ".." as well as hidden names; "com.example" passes, "a/b"
    // does not. A zero byte would cut the path short once it is passed on as a C string.
    if (domain.empty() || domain[0] == '.') return false;
    for (char c : domain)
        if (c == '/' || c == '\0') return false;
    return true;
}

// The domain's lock, held while it lives: every writer of the domain takes it around its read,
// change and rename.
class DomainLock {
  public:
    // The lock sits on a file of its own because a write renames a new file over the settings
    // file: a lock on the old one would not stop a process that opens the new one.
    explicit DomainLock(const std::string& settingsPath)
        : fd_(::open((settingsPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ < 0) return;
        // A signal can interrupt the wait, which is then taken up again; any other error leaves
        // fd_ at -1, so held() is false.
        while (::flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
    }
    ~DomainLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    // A copy would close the same descriptor twice and let go of the lock early.
    DomainLock(const DomainLock&) = delete;
    DomainLock& operator=(const DomainLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
};

} // namespace

HostDefaults::HostDefaults(std::string folder, Report report, Freshness freshness)
    : folder_(std::move(folder)), report_(std::move(report)), freshness_(freshness) {}

std::string HostDefaults::defaultFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* d = std::getenv("PIERWICK_DEFAULTS_DIR"); d && *d) return d;
    const std::string config = UserFolders::configHome();
    return config.empty() ? std::string() : config + "/Pierwick/Preferences";
}

// Does not check the domain; the methods here that read or write a file call validDomain() first.
std::string HostDefaults::pathFor(const std::string& domain) const {
    return folder_ + "/" + domain + ".plist";
}

void HostDefaults::tell(const std::string& message) {
    // The set remembers the full text, so the same sentence is reported once, until load() erases
    // it.
    if (report_ && told_.insert(message).second) report_(message);
}

bool HostDefaults::folderUsable() {
    bool missing = false;
    auto problem = PrivateFolder::problem(folder_, &missing);
    // A folder not made yet holds nothing to read.
    if (missing) return true;
    if (problem) {
        tell("the settings folder can't be used: " + *problem + "; the defaults are in use.");
        return false;
    }
    return true;
}

// Empties the cache before anything can fail, so every early return leaves no values, which means
// the defaults. A size of -1 stands for "no file"; refresh() relies on it.
bool HostDefaults::load(const std::string& domain, Cache& cache, bool writing) {
    cache.loaded = true;
    cache.values.clear();
    cache.size = -1;
    cache.ino = 0;
    if (!folderUsable()) return true;
    const SettingsFile file(pathFor(domain));
    SettingsFile::Contents contents = file.read();
    if (contents.state == SettingsFile::Contents::State::missing) return true;
    if (contents.state == SettingsFile::Contents::State::read) {
        // The identity is kept before decoding, so a file that reads but does not decode is still
        // recognised as unchanged later and not decoded again on each read.
        cache.dev = contents.identity.st_dev;
        cache.ino = contents.identity.st_ino;
        cache.mtime = contents.identity.st_mtim;
        cache.size = contents.identity.st_size;
        auto root = platform::PropertyList::decode(contents.bytes);
        if (root && root->isDictionary()) {
            cache.values = *root->asDictionary();
            return true;
        }
        // Falls through to the handling below, which treats bad content like a failed read.
        contents.reason = "it is not a settings property list";
    }
    // Only a write, which would replace it, moves the file out of the way; a read leaves it where it is.
    const std::string unreadable =
        "the settings file " + file.path() + " could not be read (" + contents.reason + ")";
    const std::string inUse = unreadable + "; the defaults are in use.";
    const std::string moved = writing ? file.aside() : std::string();
    if (moved.empty()) {
        tell(writing ? unreadable + " nor moved aside; the defaults are in use." : inUse);
        // Remember what is in the way, so reads do not try again until it changes.
        struct stat st {};
        if (::stat(file.path().c_str(), &st) == 0) {
            cache.dev = st.st_dev;
            cache.ino = st.st_ino;
            cache.mtime = st.st_mtim;
            cache.size = st.st_size;
        }
        return false;
    }
    tell(unreadable + "; it was moved to " + moved + " and the defaults are in use.");
    // Another unreadable file in its place is news again.
    told_.erase(inUse);
    // The file is gone from its path now, so the cache must say "no file" again; otherwise the
    // next refresh() would see a difference and load once more.
    cache.size = -1;
    cache.ino = 0;
    return true;
}

// The reference points into caches_ and is good while the caller holds mutex_.
HostDefaults::Cache& HostDefaults::refresh(const std::string& domain) {
    Cache& cache = caches_[domain];
    if (cache.loaded && freshness_ == Freshness::onSynchronize) return cache;
    struct stat st {};
    bool exists = ::stat(pathFor(domain).c_str(), &st) == 0;
    // A replaced file shows by its inode even when size and time agree. If the file has vanished,
    // a cached size of 412 differs from -1, so load() runs and empties the values.
    bool same =
        cache.loaded &&
        (exists ? (st.st_ino == cache.ino && st.st_dev == cache.dev && st.st_size == cache.size &&
                   st.st_mtim.tv_sec == cache.mtime.tv_sec && st.st_mtim.tv_nsec == cache.mtime.tv_nsec)
                : cache.size == -1);
    if (!same) load(domain, cache, false);
    return cache;
}

std::optional<Value> HostDefaults::value(const std::string& domain, const std::string& key) {
    if (!validDomain(domain)) return std::nullopt;
    std::lock_guard lock(mutex_);
    Cache& cache = refresh(domain);
    auto it = cache.values.find(key);
    if (it == cache.values.end()) return std::nullopt;
    // The value is copied out while the mutex is held, as another thread may reload the cache
    // right after.
    return it->second;
}

std::vector<std::string> HostDefaults::keys(const std::string& domain) {
    std::vector<std::string> out;
    if (!validDomain(domain)) return out;
    std::lock_guard lock(mutex_);
    for (auto& [k, v] : refresh(domain).values)
        out.push_back(k);
    return out;
}

ValueDict HostDefaults::values(const std::string& domain) {
    if (!validDomain(domain)) return {};
    std::lock_guard lock(mutex_);
    return refresh(domain).values;
}

bool HostDefaults::synchronize(const std::string& domain) {
    if (!validDomain(domain)) return false;
    std::lock_guard lock(mutex_);
    // Loads whatever the freshness setting and the cached identity say; this is how an
    // onSynchronize store picks up the writes of others.
    return load(domain, caches_[domain], false);
}

bool HostDefaults::setValue(const std::string& domain, const std::string& key,
                            const std::optional<Value>& value) {
    // An empty optional removes the key.
    return setValues(domain, {{key, value}});
}

bool HostDefaults::setValues(const std::string& domain, const Changes& changes) {
    if (!validDomain(domain)) return false;
    std::lock_guard guard(mutex_);
    // The folder has to exist before the lock, whose file lies in it.
    if (auto problem = PrivateFolder::make(folder_)) {
        tell("the settings folder can't be used: " + *problem + "; nothing was saved.");
        return false;
    }
    const std::string path = pathFor(domain);
    DomainLock lock(path);
    if (!lock.held()) return false;
    // Loading under the lock makes the change start from what is on disk now, not from a cache
    // that another process may have outdated.
    Cache& cache = caches_[domain];
    // An unreadable file that could not be moved aside is never overwritten.
    if (!load(domain, cache, true)) return false;
    // Works on a copy, so a failed replace leaves the cache matching the file. With {a:1, b:2} on
    // disk, removing b and setting c to 3 writes {a:1, c:3}.
    ValueDict next = cache.values;
    for (auto& [key, value] : changes) {
        if (value)
            next[key] = *value;
        else
            next.erase(key);
    }
    auto written = SettingsFile(path).replace(platform::PropertyList::encodeBinary(Value(next)));
    if (!written) return false;
    // The renamed file is what we just wrote: remember it without reading it back.
    cache.values = std::move(next);
    // With the new file's identity stored, the next refresh() finds it unchanged.
    cache.dev = written->st_dev;
    cache.ino = written->st_ino;
    cache.mtime = written->st_mtim;
    cache.size = written->st_size;
    return true;
}

} // namespace pierwick::host
