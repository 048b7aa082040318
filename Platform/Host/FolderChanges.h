#pragma once
// Tells of changes in a few folders, through inotify on a main loop's descriptor watch: a file made,
// written, removed, renamed or given new attributes in any of them, or the folder itself made or
// removed. A folder that is not there is waited for through its nearest existing ancestor, and waited
// for again when it goes. One call tells of all the changes read at one turn of the loop.

#include "Platform/MainLoop.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pierwick::host {

class FolderChanges {
public:
    FolderChanges(platform::MainLoop& loop, std::vector<std::string> folders, std::function<void()> changed);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

private:
    // Watches each folder, or its nearest existing ancestor while it is missing.
    void watchAll();
    void readChanges();

    platform::MainLoop& loop_;
    std::vector<std::string> folders_;
    std::function<void()> changed_;
    int fd_;
    platform::WatchId watch_ = 0;
    // What each watch descriptor stands for: a watched folder, an ancestor of a missing one, or both.
    struct Role {
        bool folder = false, ancestor = false;
    };
    std::map<int, Role> roles_;
};

} // namespace pierwick::host
