// The preview coordinator's show sequence: windows, widget, the icon settling, presenting,
// pictures, and the refreshes after presenting.

#include "PreviewCoordinator.h"

#include "NowPlayingService.h"

#include "Pierwick/access/Coordinates.h"

#include <algorithm>
#include <set>

namespace pierwick {

// The state of one show, shared by the callbacks of its steps. When the last callback holding it
// is released, the destructor marks the task ended, so a Run stored elsewhere would delay that
// mark. The destructor reads task, which is why show sets it first.
struct PreviewCoordinator::Run {
    TaskRef task;
    DockItem item;
    std::optional<platform::RunningApplication> app;
    int pid = 0;
    std::optional<PreviewWidget> kind;
    std::vector<WindowInfo> axWindows;
    std::vector<WindowInfo> shown;
    // Set when shown was merged from a window list that was still fresh; refreshWindowList then
    // loads a new one after presenting.
    bool cached = false;
    std::optional<PreviewWidget> widget;
    std::optional<NowPlayingInfo> info;
    // Set when the windows go up before the player has answered; refreshPlayer then shows the
    // panel again whatever the answer, if it is still up for this item.
    bool held = false;
    DockItem settled;

    // The last step of the sequence has let go of it.
    ~Run() { task->ended = true; }
};

// Asked again after waits, since the pointer may have moved to another icon meanwhile. Once
// presented, the refreshes compare with currentItem_ instead, so they go on when the pointer has
// left the icon.
bool PreviewCoordinator::checkpoint(const TaskRef& task) const {
    return !task->cancelled && sameItem(dockObserver_.hoveredItem(), task->item);
}

void PreviewCoordinator::show(const TaskRef& task) {
    auto run = std::make_shared<Run>();
    run->task = task;
    run->item = task->item;
    auto& workspace = c_.platform.workspace;
    run->app = run->item.runningApplication(workspace);
    run->kind = run->item.widget(workspace, c_.preferences);
    if (run->app) {
        run->pid = run->app->pid;
        // A launching application's windows come only from the window list.
        if (run->app->finishedLaunching) run->axWindows = WindowInfo::axWindows(c_.platform, run->pid);
    } else if (!run->kind) {
        hide();
        return;
    }
    withWindowList(run);
}

void PreviewCoordinator::withWindowList(const std::shared_ptr<Run>& run) {
    auto& cache = c_.content;
    auto next = life_.guard([this, run] {
        if (checkpoint(run->task)) decideWidget(run);
    });
    if (cache.age() < kFreshContentAge && cache.content()) {
        run->cached = true;
        if (run->app) run->shown = WindowInfo::merge(c_.platform, run->axWindows, cache.content(), run->pid);
        return next();
    }
    // A widget without a running application needs no window list, so shown stays empty.
    if (!run->app) return next();
    auto fetch = cache.load();
    auto merge = [this, run, next] {
        run->shown = WindowInfo::merge(c_.platform, run->axWindows, c_.content.content(), run->pid);
        next();
    };
    if (!fetch) {
        // With no load to wait for, the merge gets a null list and has just the accessibility
        // windows to draw on.
        run->shown = WindowInfo::merge(c_.platform, run->axWindows, nullptr, run->pid);
        return next();
    }
    fetch->whenFinished(life_.guard(merge));
}

// Takes the quickest answer first: a calendar goes up without waiting for data, cached player info
// likewise, and windows go up without the widget rather than wait for the player. A player with
// neither cached info nor windows has to wait for the fetch, as there is nothing to show before
// it.
void PreviewCoordinator::decideWidget(const std::shared_ptr<Run>& run) {
    auto present = life_.guard([this, run] {
        // Settling can take several timer rounds, so the checkpoint is repeated before anything
        // reaches the panel.
        settle(run, life_.guard([this, run](std::optional<DockItem> settled) {
            if (!settled || !checkpoint(run->task)) return;
            this->present(run, *settled);
        }));
    });
    const auto& k = run->kind;
    if (k && k->kind == PreviewWidget::Kind::calendar) {
        run->widget = k;
        return present();
    }
    if (!k || !c_.nowPlaying) {
        if (run->shown.empty()) return hide();
        return present();
    }
    if (auto info = c_.nowPlaying->cachedInfo(k->player)) {
        run->widget = k;
        run->info = info;
        return present();
    }
    if (!run->shown.empty()) {
        run->held = true;
        return present();
    }
    c_.nowPlaying->fetch(k->player, life_.guard([this, run, present](std::optional<NowPlayingInfo> info) {
        if (!checkpoint(run->task)) return;
        if (!info) return hide();
        run->widget = run->kind;
        run->info = info;
        present();
    }));
}

std::optional<platform::TopLeftRect> PreviewCoordinator::readFrame(const DockItem& item) {
    AXUIElement element(c_.platform.accessibility, item.element);
    auto position = element.position();
    auto size = element.size();
    if (!position || !size) return std::nullopt;
    return platform::TopLeftRect::make(*position, *size);
}

// Picks the screen by the icon's centre, then allows one point of overshoot on each side: with the
// screen's bottom at 0, an icon whose lower edge is at -1 passes and one at -20 does not.
bool PreviewCoordinator::isOnScreen(const platform::TopLeftRect& f) {
    auto r = Coordinates::flipped(f, c_.platform.screens);
    auto screen = Coordinates::screen({r.x + r.width / 2, r.y + r.height / 2}, c_.platform.screens);
    if (!screen) return false;
    auto s = screen->frame.standardized();
    return r.minX() >= s.minX() - 1 && r.maxX() <= s.maxX() + 1 && r.minY() >= s.minY() - 1 &&
           r.maxY() <= s.maxY() + 1;
}

void PreviewCoordinator::settle(const std::shared_ptr<Run>& run,
                                std::function<void(std::optional<DockItem>)> done) {
    auto f = readFrame(run->item).value_or(run->item.frame);
    settleStep(run, f, c_.platform.mainLoop.nowWall() + kSettleLimit, std::move(done));
}

// Waits until two readings of the icon's frame agree and lie on a screen; a reading that differs
// becomes the one to compare with next. A task cancelled during the wait, or an icon that cannot
// be read after it, ends in nullopt and nothing is presented.
void PreviewCoordinator::settleStep(const std::shared_ptr<Run>& run, platform::TopLeftRect f, double deadline,
                                    std::function<void(std::optional<DockItem>)> done) {
    auto finish = [run, &done](platform::TopLeftRect frame) {
        DockItem settled = run->item;
        settled.frame = frame;
        done(settled);
    };
    // At the deadline the last reading is taken as it is, even if the icon still moves or is off
    // the screen, so the wait has an end.
    if (c_.platform.mainLoop.nowWall() >= deadline) return finish(f);
    if (isOnScreen(f) && readFrame(run->item) == f) return finish(f);
    // The timer runs after this call has returned, so done is captured by copy; finish holds a
    // reference and is used within the call alone.
    c_.platform.mainLoop.after(kSettleInterval, life_.guard([this, run, f, deadline, done] {
        if (run->task->cancelled) return done(std::nullopt);
        auto g = readFrame(run->item);
        if (!g) return done(std::nullopt);
        if (*g == f && isOnScreen(*g)) {
            DockItem settled = run->item;
            settled.frame = *g;
            return done(settled);
        }
        settleStep(run, *g, deadline, done);
    }));
}

// The model is filled before the panel is shown, because the panel takes its size from the
// content. currentItem_ is set before the captures and refreshes start, because their callbacks
// compare against it.
void PreviewCoordinator::present(const std::shared_ptr<Run>& run, const DockItem& s) {
    auto& workspace = c_.platform.workspace;
    run->settled = s;
    run->task->presented = true;
    if (run->app) {
        // Collects the windows of this application that the model still lists and the new list
        // lacks: 11, 12, 13 against 11, 13 leaves 12, whose picture is evicted.
        std::set<std::uint32_t> gone;
        for (const auto& w : model_.windows.get())
            if (w.pid == run->pid) gone.insert(w.id);
        for (const auto& w : run->shown)
            gone.erase(w.id);
        if (!gone.empty()) c_.thumbnailer.evict(gone);
    }
    currentItem_ = s;
    model_.appName.set(run->app && !run->app->name.empty() ? run->app->name : run->item.title);
    PreviewModel::PictureRef icon = run->app ? workspace.applicationIcon(run->pid) : nullptr;
    if (!icon && run->item.bundlePath()) icon = workspace.iconForFile(*run->item.bundlePath());
    model_.appIcon.set(icon);
    model_.orientation.set(DockObserver::orientation(c_.platform.defaults));
    model_.widget.set(run->widget);
    model_.nowPlaying.set(run->info);
    if (run->kind && run->kind->kind == PreviewWidget::Kind::calendar) refreshCalendar();
    model_.windows.assignNotifying(run->shown);
    PreviewModel::Thumbnails pictures;
    for (const auto& w : run->shown)
        if (auto picture = c_.thumbnailer.cached(w.pid, w.id)) pictures[w.id] = picture;
    model_.thumbnails.set(std::move(pictures));
    panel().show(s, model_.orientation.get());
    DockWatchdog::holdDockOpen(watchdog());
    startHideTimer();
    captureThumbnails(run->shown, run->item);
    refreshWindowList(run);
}

void PreviewCoordinator::refreshWindowList(const std::shared_ptr<Run>& run) {
    auto then = life_.guard([this, run] { refreshPlayer(run); });
    if (!run->cached || !run->app) return then();
    auto apply = life_.guard([this, run, then] {
        auto fresh = WindowInfo::merge(c_.platform, run->axWindows, c_.content.content(), run->pid);
        if (!sameItem(currentItem_, run->item)) return;
        auto ids = [](const std::vector<WindowInfo>& list) {
            std::vector<std::uint32_t> out;
            for (const auto& w : list)
                out.push_back(w.id);
            return out;
        };
        // Order counts: 11, 12 against 12, 11 is a change. The panel is shown again at the settled
        // frame because another number of tiles can change its size.
        if (ids(fresh) != ids(run->shown)) {
            model_.windows.assignNotifying(fresh);
            if (panel().isShowing()) panel().show(run->settled, model_.orientation.get());
            std::vector<WindowInfo> missing;
            for (const auto& w : fresh)
                if (!model_.thumbnails.get().count(w.id)) missing.push_back(w);
            captureThumbnails(missing, run->item);
        }
        then();
    });
    auto fetch = c_.content.load();
    if (fetch)
        fetch->whenFinished(apply);
    else
        apply();
}

void PreviewCoordinator::refreshPlayer(const std::shared_ptr<Run>& run) {
    const auto& k = run->kind;
    if (!k || k->kind != PreviewWidget::Kind::nowPlaying || !c_.nowPlaying) return;
    c_.nowPlaying->fetch(k->player, life_.guard([this, run](std::optional<NowPlayingInfo> r) {
        if (!sameItem(currentItem_, run->item)) return;
        const bool had = model_.widget.get().has_value();
        model_.widget.set(r ? run->kind : std::nullopt);
        model_.nowPlaying.set(r);
        // A widget that appears or goes changes the panel's size, so the panel is shown again. New
        // info for a widget already up reaches the view through the model alone.
        const bool changed = r.has_value() != had;
        if ((run->held || changed) && panel().isShowing())
            panel().show(run->settled, model_.orientation.get());
    }));
}

void PreviewCoordinator::captureThumbnails(const std::vector<WindowInfo>& windows, const DockItem& item) {
    const double width = c_.preferences.thumbnailWidth.get();
    for (const auto& w : windows) {
        const std::uint32_t id = w.id;
        c_.thumbnailer.image(w, width, life_.guard([this, id, item](WindowThumbnailer::PictureRef picture) {
            // A picture can arrive after the preview has moved to another icon and is then
            // dropped; a null one leaves the cached picture in place.
            if (!picture || !sameItem(currentItem_, item)) return;
            model_.thumbnails.mutate([&](PreviewModel::Thumbnails& t) { t[id] = picture; });
        }));
    }
}

} // namespace pierwick
