/*
 * Turns hover changes, clicks and a repeating pointer check into showing or hiding a single panel.
 * hoverChanged starts a delayed ShowTask that can be cancelled through its flag; hide() is the
 * common way out and clears the task, the timer, the current item and the hold on the Dock.
 * suppressedItem_ stops an icon from reopening its preview straight after a click or a menu. News
 * from the player and the calendar goes into model_, and the panel is fitted again where its
 * content may have changed size.
 */
#include "PreviewCoordinator.h"

#include "CalendarService.h"
#include "NowPlayingService.h"

#include "Pierwick/access/Coordinates.h"

namespace pierwick {

using platform::BottomLeftRect;

namespace {

// Lower and left edges inside, upper and right edges outside.
bool contains(const BottomLeftRect& r, platform::BottomLeftPoint p) {
    // A rectangle with no width or no height therefore contains no point at all.
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// Standardizes first, so a negative width or height is handled too. Sizes stop at zero: 100 by 20
// with d = 14 gives 72 by 0, not a negative height.
BottomLeftRect inset(const BottomLeftRect& r, double d) {
    auto s = r.standardized();
    return {s.x + d, s.y + d, std::max(0.0, s.width - 2 * d), std::max(0.0, s.height - 2 * d)};
}

} // namespace

PreviewCoordinator::PreviewCoordinator(Context context, DockObserver& dockObserver, PanelFactory makePanel)
    : c_(context), dockObserver_(dockObserver), makePanel_(std::move(makePanel)) {
    model_.onFinish = life_.guard([this] { hide(); });
    model_.onPlayerCommand =
        life_.guard([this](NowPlayingService::Command command) { handlePlayerCommand(command); });
    model_.onPlayerVolume = life_.guard([this](int volume) { handlePlayerVolume(volume); });
    if (c_.nowPlaying)
        c_.nowPlaying->onChange = life_.guard([this](MusicPlayer player) { nowPlayingChanged(player); });
    model_.onRequestCalendarAccess = life_.guard([this] { requestCalendarAccess(); });
}

// Releases the timer and the monitor directly. Going through stop() would reach panel(), which
// builds a panel if there is none yet.
PreviewCoordinator::~PreviewCoordinator() {
    if (hideTimer_) c_.platform.mainLoop.cancel(*hideTimer_);
    if (clickMonitor) c_.platform.events.removeMonitor(*clickMonitor);
}

PreviewCoordinator::Panel& PreviewCoordinator::panel() {
    // The panel is given model_ by reference. model_ is declared before panel_, so it is destroyed
    // after it.
    if (!panel_) panel_ = makePanel_(model_);
    return *panel_;
}

DockWatchdog::Context PreviewCoordinator::watchdog() {
    return {.preferences = c_.preferences,
            .defaults = c_.defaults,
            .dock = c_.platform.dockControl,
            .log = c_.platform.log};
}

void PreviewCoordinator::setRunning(bool running) {
    if (!running) return stop();
    isRunning_ = true;
    // Checked so that a repeated setRunning(true) does not install a second monitor and lose the
    // id of the first.
    if (!clickMonitor)
        clickMonitor = c_.platform.events.addGlobalMonitor(
            kClickMask,
            life_.guard([this](const platform::InputEvent& event) { handleGlobalMouseDown(event); }));
}

void PreviewCoordinator::followDockObserver() {
    dockObserver_.onHoverChange =
        life_.guard([this](const std::optional<DockItem>& item) { hoverChanged(item); });
    dockObserver_.onMenuOpened = life_.guard([this] { suppressCurrentItem(); });
}

void PreviewCoordinator::cancelShowTask() {
    // Only marks the task. Its delayed callback still fires, finds the flag and does nothing, and
    // showTask_ keeps pointing at the task, so readers must test the flag as well as the pointer.
    if (showTask_) showTask_->cancelled = true;
}

void PreviewCoordinator::hoverChanged(const std::optional<DockItem>& n) {
    if (!isRunning_) return;
    // Hovering anything other than the suppressed item lifts the suppression, so that icon can
    // open its preview on a later visit.
    if (!sameItem(n, suppressedItem_)) suppressedItem_.reset();
    // After the line above, a suppression that is still set can only concern this same item, so
    // testing for its presence is enough.
    if (n && suppressedItem_) return;
    if (!n || !n->isApplication) {
        // Stops a pending show but leaves an open panel alone. Closing it is left to
        // hideIfPointerLeft, so the pointer can travel from the icon to the card.
        cancelShowTask();
        return;
    }
    if (sameItem(n, currentItem_) && panel().isShowing()) return;
    cancelShowTask();
    c_.content.load();
    // With a panel already open the next icon follows after 0.03 seconds; otherwise the user's
    // hover delay applies.
    const double delay = panel().isShowing() ? kFollowDelay : c_.preferences.hoverDelay.get();
    // The callback holds its own reference to the task. When a newer hover replaces showTask_, the
    // older callback still checks the flag of the task it was made for.
    auto task = std::make_shared<ShowTask>(ShowTask{*n});
    showTask_ = task;
    c_.platform.mainLoop.after(delay, life_.guard([this, task] {
        if (!task->cancelled) show(task);
    }));
}

void PreviewCoordinator::suppressCurrentItem() {
    if (!isRunning_) return;
    // Read before hide(), which clears currentItem_. The hovered item comes first; the shown one
    // is the fallback when nothing is hovered.
    suppressedItem_ = dockObserver_.hoveredItem() ? dockObserver_.hoveredItem() : currentItem_;
    hide();
}

void PreviewCoordinator::handleGlobalMouseDown(const platform::InputEvent& event) {
    // Plain left clicks pass through here and change nothing; a left click counts only with
    // Control held.
    if (event.type != platform::InputEvent::rightMouseDown &&
        !contains(event.modifierFlags, platform::EventFlags::control))
        return;
    const auto& hovered = dockObserver_.hoveredItem();
    if (!hovered) return;
    // The item's frame is in top-left coordinates and the mouse location in bottom-left ones, so
    // the frame is flipped before comparing. The slop adds 2 on each side: a 60 by 60 icon accepts
    // clicks in 64 by 64.
    auto icon = Coordinates::flipped(hovered->frame, c_.platform.screens);
    BottomLeftRect grown{icon.x - kClickSlop, icon.y - kClickSlop, icon.width + 2 * kClickSlop,
                         icon.height + 2 * kClickSlop};
    if (!contains(grown, c_.platform.events.mouseLocation())) return;
    suppressedItem_ = hovered;
    hide();
}

// Works in any state, also with nothing shown. model_ keeps its content, so shownPlayer() can
// still name a player afterwards; code that needs a visible widget must check isShowing() too.
void PreviewCoordinator::hide() {
    cancelShowTask();
    if (hideTimer_) c_.platform.mainLoop.cancel(*hideTimer_);
    hideTimer_.reset();
    currentItem_.reset();
    panel().hide();
    DockWatchdog::restoreAutoHide(watchdog());
}

void PreviewCoordinator::startHideTimer() {
    // One timer serves successive previews; a second would overwrite the id needed to cancel the
    // first.
    if (hideTimer_) return;
    hideTimer_ = c_.platform.mainLoop.repeating(kHideInterval, life_.guard([this] { hideIfPointerLeft(); }));
}

bool PreviewCoordinator::followingPointer() const {
    // The ended flag matters here: hideIfPointerLeft keeps the old panel open while this is true,
    // so a sequence that stopped early would otherwise hold it open for as long as the pointer
    // stayed on that icon.
    return showTask_ && !showTask_->cancelled && !showTask_->presented && !showTask_->ended &&
           sameItem(showTask_->item, dockObserver_.hoveredItem());
}

void PreviewCoordinator::hideIfPointerLeft() {
    if (!panel().isShowing()) {
        // Hidden some other way, or the panel would not show: the Dock is not held for it either.
        if (hideTimer_) c_.platform.mainLoop.cancel(*hideTimer_);
        hideTimer_.reset();
        DockWatchdog::restoreAutoHide(watchdog());
        return;
    }
    // The pointer reached the next icon: its preview replaces this one when it is presented.
    if (followingPointer()) return;
    const auto p = c_.platform.events.mouseLocation();
    for (const auto& r : keepAliveRects())
        if (contains(r, p)) return;
    hide();
}

std::vector<BottomLeftRect> PreviewCoordinator::keepAliveRects() {
    // The inset takes a 14-wide margin off the panel's frame, so the pointer resting in that
    // margin does not keep the preview open.
    const BottomLeftRect card = inset(panel().frame(), kCardInset);
    if (!currentItem_) return {card};
    const BottomLeftRect icon = Coordinates::flipped(currentItem_->frame, c_.platform.screens);
    BottomLeftRect bridge;
    switch (model_.orientation.get()) {
    case DockObserver::Orientation::bottom:
        // Runs from the icon's lower edge to 2 inside the card. With the icon at y = 4 and the
        // card's lower edge at 74, the height is 70 + 2, so the bridge ends at 76 and leaves no
        // gap.
        bridge = {icon.minX(), icon.minY(), icon.width,
                  std::max(0.0, card.minY() - icon.minY()) + kBridgeOverlap};
        break;
    case DockObserver::Orientation::left:
        bridge = {icon.minX(), icon.minY(), std::max(0.0, card.minX() - icon.minX()) + kBridgeOverlap,
                  icon.height};
        break;
    case DockObserver::Orientation::right:
        // Mirrored: it starts 2 inside the card's right edge and ends at the icon's right edge. A
        // card ending at 1300 and an icon ending at 1436 give a start of 1298 and a width of 138.
        bridge = {card.maxX() - kBridgeOverlap, icon.minY(),
                  std::max(0.0, icon.maxX() - card.maxX()) + kBridgeOverlap, icon.height};
        break;
    }
    return {card, bridge, icon};
}

void PreviewCoordinator::stop() {
    // Cleared first, so hover and menu reports are ignored from here on.
    isRunning_ = false;
    if (clickMonitor) c_.platform.events.removeMonitor(*clickMonitor);
    clickMonitor.reset();
    suppressedItem_.reset();
    hide();
}

std::optional<MusicPlayer> PreviewCoordinator::shownPlayer() const {
    const auto& w = model_.widget.get();
    if (!w || w->kind != PreviewWidget::Kind::nowPlaying) return std::nullopt;
    return w->player;
}

void PreviewCoordinator::handlePlayerCommand(NowPlayingService::Command command) {
    auto player = shownPlayer();
    if (!player || !c_.nowPlaying) return;
    // The playing state is flipped at once in both the cache and the model, before the command is
    // sent, so the button changes without waiting for the player. Previous and next change nothing
    // ahead of time.
    if (command == NowPlayingService::Command::playPause) {
        auto& cache = c_.nowPlaying->infoCache();
        if (auto it = cache.find(*player); it != cache.end()) it->second.isPlaying = !it->second.isPlaying;
        if (auto info = model_.nowPlaying.get()) {
            info->isPlaying = !info->isPlaying;
            model_.nowPlaying.set(info);
        }
    }
    c_.nowPlaying->send(command, *player);
}

void PreviewCoordinator::handlePlayerVolume(int volume) {
    if (auto player = shownPlayer(); player && c_.nowPlaying) c_.nowPlaying->setVolume(volume, *player);
}

void PreviewCoordinator::nowPlayingChanged(MusicPlayer player) {
    if (!panel().isShowing() || !currentItem_ || !c_.nowPlaying) return;
    auto kind = currentItem_->widget(c_.platform.workspace, c_.preferences);
    if (!kind || !(*kind == PreviewWidget::nowPlaying(player))) return;
    auto info = c_.nowPlaying->cachedInfo(player);
    // Read before the widget is replaced. The panel is shown again only when the widget appears or
    // disappears; a new track in an existing widget needs just the model update.
    const bool had = model_.widget.get().has_value();
    model_.widget.set(info ? std::optional(PreviewWidget::nowPlaying(player)) : std::nullopt);
    model_.nowPlaying.set(info);
    if (info.has_value() != had && panel().isShowing()) panel().show(*currentItem_, model_.orientation.get());
}

void PreviewCoordinator::refreshNowPlaying() {
    auto player = shownPlayer();
    if (!player || !c_.nowPlaying || !panel().isShowing()) return;
    // The player is captured by value and compared when the answer arrives, so a late answer
    // cannot fill another player's widget.
    c_.nowPlaying->fetch(*player, life_.guard([this, player](std::optional<NowPlayingInfo> info) {
        // The widget may show another player by now.
        if (shownPlayer() == player) model_.nowPlaying.set(info);
    }));
}

void PreviewCoordinator::requestCalendarAccess() {
    if (!c_.calendar) return;
    // Granted, refused or failed: the widget shows what the store allows now.
    c_.calendar->requestAccess(life_.guard([this](const CalendarService::AccessResult&) {
        // The model is updated before the layout, because show() fits the panel to what the model
        // holds.
        refreshCalendar();
        refreshLayout();
    }));
}

void PreviewCoordinator::refreshCalendar() {
    // Taken from the platform's current status rather than from the result of a request, so it
    // also holds when no request was made.
    model_.calendarAuthorized.set(c_.platform.calendar.authorizationStatusForEvents() == kCalendarFullAccess);
    model_.events.assignNotifying(c_.calendar
                                      ? c_.calendar->upcomingEvents(kCalendarEventLimit, kCalendarDays)
                                      : std::vector<CalendarEventInfo>{});
}

void PreviewCoordinator::refreshLayout() {
    // Calling show() on an open panel fits and moves it. The check keeps a late answer from
    // reopening a preview that has closed.
    if (currentItem_ && panel().isShowing()) panel().show(*currentItem_, model_.orientation.get());
}

} // namespace pierwick
