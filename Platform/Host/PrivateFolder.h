#pragma once
// A folder for this user's own files (settings, launch records, run markers, logs, backups): once
// links are followed, a folder that this user owns and that no other user can write: neither others
// nor its group, unless this user is that group's only member. Anything else could hold files another
// local user planted, so it is refused.

#include <optional>
#include <string>

namespace pierwick::host {

class PrivateFolder {
  public:
    // Why `path` is no such folder ("… belongs to another user", "… does not exist"); empty when it is
    // one. `missing`, when given, tells whether nothing is at the path.
    static std::optional<std::string> problem(const std::string& path, bool* missing = nullptr);
    // Makes the folder and its missing parents (only this user may enter what is made), then checks it
    // as problem() does.
    static std::optional<std::string> make(const std::string& path);
    // Opens the folder at `path` (links followed) and checks what was opened as problem() does, so
    // that files made relative to `fd` land in the folder checked. `fd` is -1 unless it is one.
    static std::optional<std::string> open(const std::string& path, int& fd);
};

} // namespace pierwick::host
