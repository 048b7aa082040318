#pragma once
// User defaults as one binary property-list file per domain in one folder.
// Every write locks the domain, re-reads the file, changes the one key, writes a temporary file and
// renames it over the old one, so no other process's key is lost and a crash never leaves a torn file.

#include "Platform/Defaults.h"

#include <map>
#include <mutex>
#include <sys/stat.h>

namespace pierwick::host {

class HostDefaults final : public platform::Defaults {
public:
    // `folder` holds "<domain>.plist" files; created on the first write.
    explicit HostDefaults(std::string folder);
    // $PIERWICK_DEFAULTS_DIR, else $XDG_CONFIG_HOME/Pierwick/Preferences, else ~/.config/Pierwick/Preferences.
    static std::string defaultFolder();

    std::optional<platform::Value> value(const std::string& domain, const std::string& key) override;
    bool setValue(const std::string& domain, const std::string& key,
                  const std::optional<platform::Value>& value) override;
    bool synchronize(const std::string& domain) override;
    std::vector<std::string> keys(const std::string& domain) override;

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
    // Reads the file; false when it exists but cannot be decoded.
    bool load(const std::string& domain, Cache& cache);

    std::string folder_;
    std::mutex mutex_;
    std::map<std::string, Cache> caches_;
};

} // namespace pierwick::host
