#pragma once
// The backups of menu-bar settings in one folder: each kind by its own file-name prefix, stamped with
// the time in UTC, the newest 20 of each kind kept.

#include "Platform/FileAccess.h"

#include <optional>
#include <string>

namespace pierwick {

class MenuBarBackups {
  public:
    static constexpr int kKept = 20;

    // The ISO 8601 date-time in UTC with ":" made "-" (2026-03-05T14-07-09Z).
    static std::string stamp(double secondsSince1970);

    // Writes `bytes` to <prefix><stamp><extension> in `folder` (made private when missing, refused when
    // others could change it), then prunes that prefix. Returns the error's text when the folder or the
    // file could not be written.
    static std::optional<std::string> write(platform::FileAccess& files, const std::string& folder,
                                            const std::string& prefix, const std::string& extension,
                                            double now, const std::string& bytes);
    // Deletes all but the last kKept files of `folder` whose names begin with `prefix`, by name.
    static void prune(const std::string& folder, const std::string& prefix);
};

} // namespace pierwick
