// Folder watches follow the folder's path, whatever happens to the folder first found there.

#include "Platform/Host/FolderChanges.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdlib.h>

using namespace pierwick;
namespace fs = std::filesystem;

// Each case changes what stands at the watched path (or above it), then writes a file there: the
// write must be told, so the watch is on what the path names now.
TEST(FolderChanges, FollowTheFolderThroughRemovalLinksAndAMovedParent) {
    using Step = std::function<void(const fs::path& root, const fs::path& watched)>;
    // The loop reads the notices between steps, as it would when they come apart in time.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Step removeWatched = [](const fs::path&, const fs::path& watched) { fs::remove_all(watched); };
    const auto linkTo = [](const char* target) {
        return [target](const fs::path& root, const fs::path& watched) {
            fs::create_directory(root / target);
            fs::create_directory_symlink(root / target, watched);
        };
    };
    const std::vector<Case> cases = {
        {"removed and made again",
         {removeWatched, [](const fs::path&, const fs::path& watched) { fs::create_directory(watched); }}},
        {"replaced by a link to another folder", {removeWatched, linkTo("elsewhere")}},
        {"a link pointed at another folder",
         {removeWatched, linkTo("first"),
          [](const fs::path&, const fs::path& watched) { fs::remove(watched); }, linkTo("second")}},
        {"parent moved away and made again",
         {[](const fs::path& root, const fs::path&) { fs::rename(root / "parent", root / "parent.old"); },
          [](const fs::path&, const fs::path& watched) { fs::create_directories(watched); }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char tmpl[] = "/tmp/pierwick-folders-XXXXXX";
        const fs::path root = ::mkdtemp(tmpl);
        const fs::path watched = root / "parent/watched";
        fs::create_directories(watched);
        sim::VirtualMainLoop loop;
        int told = 0;
        host::FolderChanges changes(loop, {watched.string()}, [&] { ++told; });
        for (const auto& step : c.steps) {
            step(root, watched);
            loop.runPending();
        }
        const int before = told;
        std::ofstream(watched / "entry.desktop") << "[Desktop Entry]\n";
        loop.runPending();
        EXPECT_GT(told, before);
        fs::remove_all(root);
    }
}

// A folder that is not there yet is told of once it is made, however deep the missing part.
TEST(FolderChanges, AMissingFolderIsWatchedOnceItIsMade) {
    char tmpl[] = "/tmp/pierwick-folders-XXXXXX";
    const fs::path root = ::mkdtemp(tmpl);
    const fs::path watched = root / "a/b/watched";
    sim::VirtualMainLoop loop;
    int told = 0;
    host::FolderChanges changes(loop, {watched.string()}, [&] { ++told; });
    fs::create_directories(watched);
    loop.runPending();
    const int before = told;
    std::ofstream(watched / "entry.desktop") << "[Desktop Entry]\n";
    loop.runPending();
    EXPECT_GT(told, before);
    // A file made beside the path, not on it, is nothing to tell.
    const int quiet = told;
    std::ofstream(root / "a/other") << "x";
    loop.runPending();
    EXPECT_EQ(told, quiet);
    fs::remove_all(root);
}
