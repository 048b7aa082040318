#pragma once
// Tells of changes in a few folders, through inotify on a main loop's descriptor watch: a file made,
// written, removed, renamed or given new attributes in any of them, or the folder itself made,
// removed or replaced. Each existing folder on the way to a watched one is watched for the entry
// that leads on, so the watch follows the path, not the folder first found there: a folder removed,
// replaced by a link, or made again after its parent moved away is watched afresh at its path. Each
// folder on the way is watched before the next step is looked for, so a path made many steps at once
// is followed to its end. One call tells of all the changes read at one turn of the loop.

#include "Platform/MainLoop.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pierwick::host {

class FolderChanges {
  public:
    // `missing`, when given, is told of each step of a path found missing while the watches are set,
    // there and then (a test makes the step at that moment).
    FolderChanges(platform::MainLoop& loop, std::vector<std::string> folders, std::function<void()> changed,
                  std::function<void(const std::string&)> missing = {});
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

  private:
    // Watches each folder that exists and every existing folder on the way to it.
    void watchAll();
    void readChanges();

    platform::MainLoop& loop_;
    std::vector<std::string> folders_;
    std::function<void()> changed_;
    std::function<void(const std::string&)> missing_;
    int fd_;
    platform::WatchId watch_ = 0;
    // What each watch descriptor stands for: a watched folder, a folder on the way to one (with the
    // names of the entries that lead on), or both.
    struct Role {
        bool folder = false;
        std::set<std::string> onTheWay;
    };
    std::map<int, Role> roles_;
};

} // namespace pierwick::host
