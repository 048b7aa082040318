#pragma once
// One settings file on disk. It is read only when it is a regular file (after following links) of at
// most kMaxBytes, opened without blocking, so a pipe, a device or a huge file never hangs or exhausts a
// reader. It is replaced through a temporary file next to it, renamed over it; when the settings path
// is a symbolic link (a dotfiles folder), the link's target is replaced and the link stays. Callers
// hold the domain's lock around aside() and replace().

#include <optional>
#include <string>
#include <sys/stat.h>

namespace pierwick::host {

class SettingsFile {
  public:
    static constexpr off_t kMaxBytes = 16 * 1024 * 1024;

    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    struct Contents {
        enum class State { missing, read, unreadable } state = State::missing;
        std::string bytes;       // when read
        struct stat identity {}; // of what was read
        std::string reason;      // why it is unreadable
    };
    Contents read() const;

    // Moves the unreadable file out of the way under a name no other file has ("….unreadable-<time>",
    // with "-2", "-3"… when taken) and returns that name; empty when it could not be moved.
    std::string aside() const;

    // Writes `bytes` in place of the file through its temporary file, first removing what a killed
    // writer left there.
    // Returns the new file's identity, or empty when it could not be written (the old file stays).
    std::optional<struct stat> replace(const std::string& bytes) const;

    // The file that writes replace: the path, or the final target of the links at it.
    std::string target() const;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace pierwick::host
