#pragma once
// Folder access on this OS: no sandbox, so a bookmark is the folder's path and resolves while the
// folder exists, and access needs no start. There is no open panel outside the app's windows: the
// panel reports a cancel.

#include "Platform/FileAccess.h"
#include "PrivateFolder.h"
#include "UserFolders.h"

#include <filesystem>

namespace pierwick::host {

class HostFileAccess final : public platform::FileAccess {
  public:
    std::optional<platform::Bytes> createBookmark(const std::string& path) override {
        std::error_code ec;
        if (!std::filesystem::is_directory(path, ec)) return std::nullopt;
        return platform::Bytes(path.begin(), path.end());
    }
    std::optional<Resolved> resolveBookmark(const platform::Bytes& bookmark) override {
        std::string path(bookmark.begin(), bookmark.end());
        std::error_code ec;
        if (path.empty() || path.front() != '/' || !std::filesystem::is_directory(path, ec))
            return std::nullopt;
        return Resolved{path, false};
    }
    bool startAccessing(const std::string&) override { return true; }
    std::optional<std::string> runOpenPanel(const OpenPanel&) override { return std::nullopt; }
    std::string homeDirectory() override { return UserFolders::home(); }
    // The user's own runtime folder ($XDG_RUNTIME_DIR), else their cache folder: never the shared /tmp.
    std::string temporaryDirectory() override {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && *runtime == '/') return runtime;
        const char* cache = std::getenv("XDG_CACHE_HOME");
        if (cache && *cache == '/') return cache;
        return homeDirectory() + "/.cache";
    }
    std::optional<std::string> makePrivateFolder(const std::string& path) override {
        return PrivateFolder::make(path);
    }
};

} // namespace pierwick::host
