#include "FolderChanges.h"

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace pierwick::host {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kInFolder = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// An ancestor matters only when something below it is made or moved in (the missing folder, or a
// folder on the way to it), or when it goes itself.
constexpr uint32_t kInAncestor = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderChanges::FolderChanges(platform::MainLoop& loop, std::vector<std::string> folders, std::function<void()> changed)
    : loop_(loop), folders_(std::move(folders)), changed_(std::move(changed)),
      fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) return; // no notices: the owner still reads when it is shown
    watchAll();
    watch_ = loop_.watchReadable(fd_, [this] { readChanges(); });
}

FolderChanges::~FolderChanges() {
    if (fd_ < 0) return;
    loop_.cancelWatch(watch_);
    ::close(fd_);
}

void FolderChanges::watchAll() {
    for (auto& [wd, role] : roles_) ::inotify_rm_watch(fd_, wd);
    roles_.clear();
    // The same folder may stand for two (a folder and another's ancestor): its watch takes both masks.
    std::map<std::string, std::pair<uint32_t, Role>> wanted;
    for (const auto& folder : folders_) {
        fs::path at = folder;
        std::error_code ec;
        bool missing = false;
        while (!fs::is_directory(at, ec) && at.has_relative_path()) {
            at = at.parent_path();
            missing = true;
        }
        auto& [mask, role] = wanted[at.string()];
        mask |= missing ? kInAncestor : kInFolder;
        (missing ? role.ancestor : role.folder) = true;
    }
    for (auto& [path, want] : wanted)
        if (int wd = ::inotify_add_watch(fd_, path.c_str(), want.first); wd >= 0) roles_[wd] = want.second;
}

void FolderChanges::readChanges() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false, rewatch = false;
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                changed = rewatch = true;
                continue;
            }
            auto it = roles_.find(event->wd);
            if (it == roles_.end()) continue; // a watch removed meanwhile
            const Role role = it->second;
            // Gone, or a folder appeared on the way to a missing one: watch afresh.
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) rewatch = true;
            if (role.ancestor && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) rewatch = true;
            if (role.folder) changed = true;
        }
    }
    if (rewatch) {
        watchAll();
        changed = true; // a folder that appeared may already hold what was written into it
    }
    if (changed) changed_();
}

} // namespace pierwick::host
