/*
 * Drives the collapsed and revealed states of the menu bar from one status item. A plain click
 * reaches toggle(), which passes a reveal level to the visibility model and then arms or cancels
 * the single re-hide timer. toggleItem_ doubles as the installed flag: install() returns early
 * when it is set, and updateImage() does nothing without it. Callbacks are wrapped by life_, and
 * launch notices are handed to the model, which decides whether they matter.
 */
#include "MenuBarHider.h"

#include "Pierwick/access/Coordinates.h"

namespace pierwick {

using Reveal = MenuBarVisibility::Reveal;
using platform::StatusBar;

MenuBarHider::~MenuBarHider() {
    cancelRehide();
    if (launchObserver_) c_.workspace.removeObserver(*launchObserver_);
    if (willLaunchObserver_) c_.workspace.removeObserver(*willLaunchObserver_);
    if (toggleItem_) c_.statusBar.removeItem(*toggleItem_);
}

void MenuBarHider::install() {
    if (toggleItem_) return;
    toggleItem_ = c_.statusBar.addItem(kAutosaveName);
    c_.statusBar.setAction(*toggleItem_, life_.guard([this] { toggle(); }));
    c_.statusBar.setToolTip(*toggleItem_, kToolTip);
    isCollapsed_ = true;
    c_.visibility.setReveal(Reveal::none);
    updateImage();
    willLaunchObserver_ = c_.workspace.observe(platform::Workspace::Notice::willLaunch,
                                               life_.guard([this](const platform::RunningApplication& app) {
                                                   if (!app.bundleIdentifier.empty())
                                                       c_.visibility.appLaunching(app.bundleIdentifier);
                                               }));
    launchObserver_ = c_.workspace.observe(
        platform::Workspace::Notice::didLaunch, life_.guard([this](const platform::RunningApplication& app) {
            if (!app.bundleIdentifier.empty()) c_.visibility.appLaunching(app.bundleIdentifier);
            // The restores outlive an uninstall; they need only the model.
            auto restore = life_.guard([&visibility = c_.visibility] { visibility.restoreSavedOrder(); });
            c_.mainLoop.after(2.0, restore);
            c_.mainLoop.after(5.0, restore);
        }));
}

void MenuBarHider::toggle() {
    auto click = c_.statusBar.currentClick();
    if (click && (click->rightMouseUp || contains(click->modifierFlags, platform::EventFlags::control))) {
        c_.statusBar.setMenu(*toggleItem_,
                             c_.makeMenu ? c_.makeMenu() : std::vector<platform::StatusMenuEntry>{});
        c_.statusBar.performClick(*toggleItem_);
        // The menu is attached for this one click and taken off again, since a status item that
        // keeps a menu opens it on a plain click instead of running its action.
        c_.statusBar.setMenu(*toggleItem_, {});
        return;
    }
    const bool option = contains(c_.statusBar.currentModifierFlags(), platform::EventFlags::option);
    if (isCollapsed_) {
        c_.visibility.setReveal(option ? Reveal::all : Reveal::overflow);
        isCollapsed_ = false;
        updateImage();
        scheduleRehide();
    } else {
        cancelRehide();
        collapse();
    }
}

void MenuBarHider::updateImage() {
    if (!toggleItem_) return;
    c_.statusBar.setSymbol(*toggleItem_, isCollapsed_ ? "chevron.left" : "chevron.right");
    c_.statusBar.setAccessibilityLabel(*toggleItem_, isCollapsed_ ? "Show hidden items" : "Hide items");
}

void MenuBarHider::cancelRehide() {
    if (rehideTimer_) c_.mainLoop.cancel(*rehideTimer_);
    rehideTimer_.reset();
}

void MenuBarHider::collapse() {
    c_.visibility.setReveal(Reveal::none);
    isCollapsed_ = true;
    updateImage();
}

void MenuBarHider::scheduleRehide() {
    cancelRehide();
    const double seconds = c_.autoRehideSeconds ? c_.autoRehideSeconds() : 0;
    // Written as a negation so that NaN is refused along with zero and negative delays; the items
    // then stay revealed until the next click.
    if (!(seconds > 0)) return;
    rehideTimer_ = c_.mainLoop.after(seconds, life_.guard([this] {
        // This timer has fired, so its id is dropped before the check below stores a new one or
        // cancels.
        rehideTimer_.reset();
        rehideIfPointerAway();
    }));
}

void MenuBarHider::rehideIfPointerAway() {
    const auto pointer = c_.pointerLocation();
    auto screen = Coordinates::screen(pointer, c_.screens);
    // With y growing upwards, the bar lies above the visible frame: on a 900-point screen whose
    // visible frame ends at 876, a pointer at 890 postpones hiding by 2 seconds. A pointer on no
    // known screen counts as away.
    if (screen && pointer.y > screen->visibleFrame.maxY()) {
        rehideTimer_ = c_.mainLoop.after(2.0, life_.guard([this] {
            rehideTimer_.reset();
            rehideIfPointerAway();
        }));
        return;
    }
    cancelRehide();
    collapse();
}

void MenuBarHider::uninstall() {
    cancelRehide();
    if (launchObserver_) c_.workspace.removeObserver(*launchObserver_);
    if (willLaunchObserver_) c_.workspace.removeObserver(*willLaunchObserver_);
    launchObserver_.reset();
    willLaunchObserver_.reset();
    if (toggleItem_) c_.statusBar.removeItem(*toggleItem_);
    toggleItem_.reset();
    if (c_.visibility.isSupported()) {
        // Without the arrow nothing could bring hidden items back, so everything is revealed.
        // Setting the level directly avoids the delayed order restores that setReveal() would
        // schedule.
        c_.visibility.reveal.set(Reveal::all);
        c_.visibility.applySwitches();
    }
    isCollapsed_ = false;
}

} // namespace pierwick
