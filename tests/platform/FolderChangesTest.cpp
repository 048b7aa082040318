// Folder watches follow the folder's path, whatever happens to the folder first found there.

#include "Platform/Host/FolderChanges.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdlib.h>
#include <thread>
#include <utility>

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

// A path made many steps at once is followed to its end, wherever the making stands when the watch
// looks: a step made between the look that found it missing and the watch on the folder before it,
// and a path 40 steps deep made by one call while the loop reads as the notices come, twenty times.
// Each time the watch reaches the folder: a file written there is told.
TEST(FolderChanges, APathMadeManyStepsAtOnceIsFollowedToItsEnd) {
    struct Case {
        const char* name;
        fs::path (*watched)(const fs::path& root);
        bool madeWhileLooking; // the rest of the path made the moment a step is found missing
        int rounds;
    };
    const Case cases[] = {
        {"the next step made between the look and the watch",
         [](const fs::path& root) {
             fs::create_directories(root / "a");
             return root / "a/b/c/watched";
         },
         true, 1},
        {"40 steps made by one call",
         [](const fs::path& root) {
             fs::path deep = root;
             for (int step = 0; step < 40; ++step)
                 deep /= "s" + std::to_string(step);
             return deep;
         },
         false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int reached = 0;
        for (int round = 0; round < c.rounds; ++round) {
            char tmpl[] = "/tmp/pierwick-folders-XXXXXX";
            const fs::path root = ::mkdtemp(tmpl);
            const fs::path watched = c.watched(root);
            sim::VirtualMainLoop loop;
            int told = 0;
            bool made = false;
            auto makeRest = [&](const std::string&) {
                if (!std::exchange(made, true)) fs::create_directories(watched);
            };
            host::FolderChanges changes(
                loop, {watched.string()}, [&] { ++told; },
                c.madeWhileLooking ? std::function<void(const std::string&)>(makeRest) : nullptr);
            if (!c.madeWhileLooking) {
                // The loop reads the notices while the path is being made, as the app's loop would.
                std::atomic<bool> done = false;
                std::thread maker([&] {
                    fs::create_directories(watched);
                    done = true;
                });
                while (!done)
                    loop.runPending();
                maker.join();
            }
            loop.runPending();
            const int before = told;
            std::ofstream(watched / "entry.desktop") << "[Desktop Entry]\n";
            loop.runPending();
            if (told > before) ++reached;
            fs::remove_all(root);
        }
        EXPECT_EQ(reached, c.rounds);
    }
}
