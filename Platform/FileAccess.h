#pragma once
// Access to folders outside the app's own: security-scoped bookmarks that keep a grant between runs,
// the open panel in which the user picks a folder, and the user's home and temporary folders.

#include "Value.h"

#include <optional>
#include <string>

namespace pierwick::platform {

class FileAccess {
  public:
    virtual ~FileAccess() = default;

    // A security-scoped bookmark of the folder at `path`; empty when the system could not make one.
    virtual std::optional<Bytes> createBookmark(const std::string& path) = 0;
    struct Resolved {
        std::string path; // without a trailing slash
        bool stale = false;
    };
    // The folder a bookmark leads to; empty when it does not resolve.
    virtual std::optional<Resolved> resolveBookmark(const Bytes& bookmark) = 0;
    // Starts access to a resolved folder; the access lasts until stopped or the process ends.
    virtual bool startAccessing(const std::string& path) = 0;

    struct OpenPanel {
        bool canChooseDirectories = true;
        bool canChooseFiles = false;
        bool allowsMultipleSelection = false;
        std::string directory; // the folder shown first
        std::string prompt;    // the default button's title
        std::string message;
    };
    // Brings the app forward and runs the panel modally; the picked path, or empty when cancelled.
    virtual std::optional<std::string> runOpenPanel(const OpenPanel& panel) = 0;

    // The current user's home folder, as the file manager reports it.
    virtual std::string homeDirectory() = 0;
    // The user's own temporary folder (not one shared with other users).
    virtual std::string temporaryDirectory() = 0;
    // Makes a folder (with missing parents) for this user's own files, which nobody else may change;
    // empty when it is one, else why it can't be used.
    virtual std::optional<std::string> makePrivateFolder(const std::string& path) = 0;
};

} // namespace pierwick::platform
