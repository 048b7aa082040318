/*
 * Turns a folder the user picked into lasting access, with url() as the hub. It answers from
 * resolved_ or else resolves the stored bookmark, opens the folder and marks the container as
 * granted. The constructor calls it for both containers, domain() builds on its path, and
 * requestAccess() stores a new bookmark and then runs it again.
 */
#include "MenuBarAccess.h"

namespace pierwick {

using platform::Value;

MenuBarAccess::MenuBarAccess(MenuBarContext& context) : c_(context), log_(context.log, "menubar-access") {
    for (auto container : allContainers)
        url(container);
}

std::string MenuBarAccess::bookmarkKey(Container container) {
    return "menuBarAccess." + std::string(rawValue(container));
}

std::string MenuBarAccess::containerURL(Container container) const {
    return c_.files.homeDirectory() + "/Library/Group Containers/" + std::string(rawValue(container));
}

std::optional<std::string> MenuBarAccess::url(Container container) {
    // A path found here skips the bookmark, so startAccessing() is not repeated for a folder that
    // is already open.
    if (auto it = resolved_.find(container); it != resolved_.end()) return it->second;
    auto stored = c_.defaults.storedObject(bookmarkKey(container));
    if (!stored || !stored->asData()) return std::nullopt;
    auto resolved = c_.files.resolveBookmark(*stored->asData());
    if (!resolved) return std::nullopt;
    c_.files.startAccessing(resolved->path);
    resolved_[container] = resolved->path;
    granted.mutate([&](auto& set) { set.insert(container); });
    // A stale bookmark has still given a path. Its replacement is made once access has started,
    // and if that fails the old one stays stored.
    if (resolved->stale) {
        if (auto fresh = c_.files.createBookmark(resolved->path))
            c_.defaults.set(bookmarkKey(container), Value(*fresh));
    }
    return resolved->path;
}

std::optional<ContainerDomain> MenuBarAccess::domain(Container container) {
    auto folder = url(container);
    if (!folder) return std::nullopt;
    return ContainerDomain{c_.containers, std::string(rawValue(container)), *folder};
}

void MenuBarAccess::requestAccess(Container container) {
    const std::string name(rawValue(container));
    platform::FileAccess::OpenPanel panel;
    panel.directory = containerURL(container);
    panel.prompt = "Grant Access";
    panel.message = "Choose the \u201c" + name + "\u201d folder so Pierwick can manage your menu bar. " +
                    "Nothing is changed until you hide or reorder an item.";
    auto picked = c_.files.runOpenPanel(panel);
    if (!picked) return;
    std::string path = *picked;
    // "/a/b/" becomes "/a/b", so that the last component is "b" and not empty; a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last != name) {
        log_.error("picked %{public}s, wanted %{public}s", {path, name});
        if (c_.beep) c_.beep();
        return;
    }
    auto bookmark = c_.files.createBookmark(path);
    if (!bookmark) return;
    c_.defaults.set(bookmarkKey(container), Value(*bookmark));
    // Without this, url() would return the earlier path and never read the bookmark just stored.
    resolved_.erase(container);
    url(container);
    dumpPlists(container);
}

} // namespace pierwick
