#pragma once
// User defaults as one binary property-list file per domain in one private folder.
// Every write locks the domain, re-reads the file, changes only the keys of this write, writes a
// temporary file and renames it over the old one, so no other process's key is lost and a crash
// never leaves a torn file. A file that cannot be read is never overwritten: the defaults are used,
// the owner is told through `report`, and the first write moves the file aside (reads leave it).

#include "Platform/Defaults.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace pierwick::host {

class HostDefaults final : public platform::Defaults {
  public:
    // Receives one sentence for the user about a settings file or folder that can't be used.
    using Report = std::function<void(const std::string& message)>;

    // When a domain's file is looked at again after its first read: before every read (a long-running
    // process that other writers change under it), or only on synchronize() and on this store's own
    // writes (a short run, such as one command, that reads many keys once).
    enum class Freshness { everyRead, onSynchronize };

    // `folder` holds "<domain>.plist" files; made (private) on the first write.
    explicit HostDefaults(std::string folder, Report report = {}, Freshness freshness = Freshness::everyRead);
    // $PIERWICK_DEFAULTS_DIR, else $XDG_CONFIG_HOME/Pierwick/Preferences, else
    // <home>/.config/Pierwick/Preferences; empty when the user has no home folder.
    static std::string defaultFolder();

    std::optional<platform::Value> value(const std::string& domain, const std::string& key) override;
    bool setValue(const std::string& domain, const std::string& key,
                  const std::optional<platform::Value>& value) override;
    bool setValues(const std::string& domain, const Changes& changes) override;
    bool synchronize(const std::string& domain) override;
    std::vector<std::string> keys(const std::string& domain) override;
    platform::ValueDict values(const std::string& domain) override;
    // No system component of this OS keeps preferences: the domains of Apple's own ("com.apple.…")
    // do not exist here.
    bool hasDomain(const std::string& domain) override { return !domain.starts_with("com.apple."); }

    std::string pathFor(const std::string& domain) const;

  private:
    struct Cache {
        platform::ValueDict values;
        bool loaded = false;
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        off_t size = -1;
    };
    // Re-reads the domain's file when it changed since the last read. Caller holds mutex_.
    Cache& refresh(const std::string& domain);
    // Reads the file into `cache`. An unreadable file is reported and, when `writing` (the caller holds
    // the domain's lock), moved aside; false when it is still in the way.
    bool load(const std::string& domain, Cache& cache, bool writing);
    // Whether the folder may be read; reports it once when it is refused.
    bool folderUsable();
    void tell(const std::string& message);

    std::string folder_;
    Report report_;
    Freshness freshness_;
    std::mutex mutex_;
    std::map<std::string, Cache> caches_;
    std::set<std::string> told_;
};

} // namespace pierwick::host
