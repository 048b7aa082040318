#pragma once
// Small files that only this user may read, written where no one else can interfere: in a folder of
// this user that only they can enter (made 0700 when missing), under a name of plain characters, at a
// bounded size, through a new temporary file renamed into place, so a planted link is never followed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pierwick::PrivateFile {

inline constexpr std::size_t kMaxBytes = 1024 * 1024;

// `name` with every character outside [A-Za-z0-9._-] made "_".
std::string safeName(std::string_view name);
// Makes `folder` (0700, parents as needed) when it is missing. True when it is a real folder, not a
// link, owned by this user and closed to everyone else.
bool ensureFolder(const std::string& folder);
// Writes `text`, cut to kMaxBytes at a character boundary, to `folder`/safeName(`name`), replacing
// what was there. The file's path, or empty when the folder is not private or the write failed.
std::optional<std::string> write(const std::string& folder, std::string_view name, std::string_view text);

} // namespace pierwick::PrivateFile
