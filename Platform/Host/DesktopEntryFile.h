#pragma once
// The "Desktop Entry" group of a desktop entry file, read as GLib's key-file reader reads it (and with
// it the sessions that start autostart entries): lines are trimmed; blank lines and "#" comments are
// skipped; the first group must be "[Desktop Entry]"; a key before any group, or a line that is
// neither a group, a comment nor "key=value", makes the whole file unreadable. A key repeated, also
// in a repeated group, keeps its last value.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::host {

class DesktopEntryFile {
  public:
    // Empty when the file is no desktop entry at all.
    static std::optional<DesktopEntryFile> parse(const std::string& text);

    // The raw value of a key, as written after "=".
    std::optional<std::string> raw(const std::string& key) const;
    // A string value with its escapes (\s \n \t \r \\) undone.
    std::optional<std::string> string(const std::string& key) const;
    // "true" or "1", "false" or "0"; anything else reads as no value.
    std::optional<bool> boolean(const std::string& key) const;
    // The items of a ";"-separated list.
    std::vector<std::string> list(const std::string& key) const;

  private:
    std::map<std::string, std::string> values_;
};

} // namespace pierwick::host
