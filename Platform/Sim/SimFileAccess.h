#pragma once
// Folder access on the simulated desktop: a bookmark names a real folder (tests use temporary ones)
// and resolves while that folder exists; each bookmark made is new data ("bookmark:<n>:<path>"), so a
// renewed bookmark can be told from the old one. The open panel answers what the test chose.

#include "Platform/FileAccess.h"

#include <filesystem>
#include <set>
#include <vector>

namespace pierwick::sim {

class SimFileAccess final : public platform::FileAccess {
  public:
    std::optional<platform::Bytes> createBookmark(const std::string& path) override {
        if (refuseBookmarks) return std::nullopt;
        std::string data = "bookmark:" + std::to_string(++bookmarksMade) + ":" + path;
        return platform::Bytes(data.begin(), data.end());
    }
    std::optional<Resolved> resolveBookmark(const platform::Bytes& bookmark) override {
        ++resolutions;
        std::string data(bookmark.begin(), bookmark.end());
        if (data.rfind("bookmark:", 0) != 0 || data.find(':', 9) == std::string::npos) return std::nullopt;
        std::string path = data.substr(data.find(':', 9) + 1);
        std::error_code ec;
        if (!std::filesystem::is_directory(path, ec)) return std::nullopt;
        return Resolved{path, stale.count(path) > 0};
    }
    bool startAccessing(const std::string& path) override {
        accessed.push_back(path);
        return true;
    }
    std::optional<std::string> runOpenPanel(const OpenPanel& panel) override {
        panels.push_back(panel);
        return panelAnswer;
    }
    std::string homeDirectory() override { return home; }
    std::string temporaryDirectory() override { return temporary; }
    std::optional<std::string> makePrivateFolder(const std::string& path) override {
        if (refusedFolders.count(path)) return path + " belongs to another user";
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        return ec ? std::optional<std::string>(ec.message()) : std::nullopt;
    }

    // Test-facing.
    std::string home = "/home/sim", temporary = "/tmp";
    std::set<std::string> stale;          // folders whose bookmarks resolve as stale
    std::set<std::string> refusedFolders; // folders another user owns
    bool refuseBookmarks = false;
    std::optional<std::string> panelAnswer; // what the user picks; empty: cancel
    std::vector<OpenPanel> panels;
    std::vector<std::string> accessed;
    int resolutions = 0;
    int bookmarksMade = 0;
};

} // namespace pierwick::sim
