/*
 * Builds the menu's items inside an observation-tracking scope and shows them, then does so again
 * on a later main-loop turn once a value that was read changes. Each refresh() sets up the
 * tracking anew, which keeps the cycle going.
 */
#include "MenuContent.h"

#include "Pierwick/core/Observable.h"

namespace pierwick {

MenuContent::MenuContent(MenuItems items, platform::MainLoop& loop, Show show)
    : items_(std::move(items)), loop_(loop), show_(std::move(show)) {
    refresh();
}

void MenuContent::refresh() {
    // Cleared before the read, so that a change noticed after it can post the next refresh.
    refreshPending_ = false;
    // Told before the change happens: read the new values on a later turn, once, however many change.
    current_ = withObservationTracking([this] { return items_.build(); }, life_.guard([this] {
        if (refreshPending_) return;
        refreshPending_ = true;
        loop_.post(life_.guard([this] { refresh(); }));
    }));
    if (show_) show_(current_);
}

std::vector<platform::StatusMenuEntry> MenuContent::entries(const std::vector<MenuItems::Item>& items) {
    std::vector<platform::StatusMenuEntry> out;
    out.reserve(items.size());
    for (const auto& item : items) {
        platform::StatusMenuEntry e;
        e.title = item.title;
        e.symbol = item.symbol;
        e.keyEquivalent = item.keyEquivalent;
        // A note can't be chosen, whatever its own flag says.
        e.enabled = item.enabled && item.kind != MenuItems::Kind::note;
        if (item.kind == MenuItems::Kind::toggle) e.state = item.checked;
        e.action = item.action;
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace pierwick
