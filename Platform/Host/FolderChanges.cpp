#include "FolderChanges.h"

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace pierwick::host {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kInFolder = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                               IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A folder on the way matters only when the entry that leads on is made, removed or renamed (a link
// counts as much as a folder), or when it goes itself.
constexpr uint32_t kInOnTheWay =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderChanges::FolderChanges(platform::MainLoop& loop, std::vector<std::string> folders,
                             std::function<void()> changed, std::function<void(const std::string&)> missing)
    : loop_(loop), folders_(std::move(folders)), changed_(std::move(changed)), missing_(std::move(missing)),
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
    for (auto& [wd, role] : roles_)
        ::inotify_rm_watch(fd_, wd);
    roles_.clear();
    // Two paths to one folder (through a link), or one folder standing for several (a folder, and one
    // on the way to another), share a descriptor: its masks add up, and so do its roles.
    auto watch = [this](const fs::path& at, uint32_t mask) -> Role* {
        const int wd = ::inotify_add_watch(fd_, at.c_str(), mask | IN_MASK_ADD);
        return wd < 0 ? nullptr : &roles_[wd];
    };
    for (const auto& folder : folders_) {
        const fs::path path = fs::path(folder).lexically_normal();
        fs::path at = path.root_path();
        // Each folder is watched before the step after it is looked for (by watching that one): a
        // step made after the look is told by the watch on the folder before it.
        bool there = true;
        for (const auto& part : path.relative_path()) {
            Role* onTheWay = watch(at, kInOnTheWay);
            if (!(there = onTheWay)) break;
            onTheWay->onTheWay.insert(part.string());
            at /= part;
        }
        if (Role* watched = there ? watch(at, kInFolder) : nullptr)
            watched->folder = true;
        else if (missing_)
            missing_(at.string());
    }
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
            const Role& role = it->second;
            // Gone, or the entry that leads to a watched folder changed: watch the paths afresh.
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) rewatch = true;
            if (event->len && role.onTheWay.count(event->name) &&
                (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)))
                rewatch = true;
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
