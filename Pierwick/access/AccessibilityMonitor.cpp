/*
 * Holds the last known trust answer and funnels every re-check through refresh, which compares the
 * system's answer with the stored one. Timers, the trust notice and activation are only triggers;
 * none of them carries the answer itself. Watching is counted and can stop, while background
 * monitoring, once started, lasts until destruction. Each mode has its own observer and timer, so
 * ending one leaves the other running.
 */
#include "Pierwick/access/AccessibilityMonitor.h"

namespace pierwick {

AccessibilityMonitor::AccessibilityMonitor(Context context)
    : c_(context), log_(context.log, "accessibility"), isTrusted_(context.trust.isProcessTrusted()) {}

AccessibilityMonitor::~AccessibilityMonitor() {
    if (timer_) c_.loop.cancel(*timer_);
    if (untrustedPoll_) c_.loop.cancel(*untrustedPoll_);
    if (noticeObserver_) c_.notifications.removeObserver(*noticeObserver_);
    if (activationObserver_) c_.workspace.removeObserver(*activationObserver_);
    if (backgroundObserver_) c_.workspace.removeObserver(*backgroundObserver_);
}

// The new value is stored before the poll is updated, since updateUntrustedPoll reads it, and
// onChange runs last, when the monitor is already consistent.
void AccessibilityMonitor::refresh() {
    bool trusted = c_.trust.isProcessTrusted();
    if (trusted == isTrusted_.get()) return;
    isTrusted_.set(trusted);
    log_.notice("Accessibility is now %{public}s", {trusted ? "granted" : "not granted"});
    updateUntrustedPoll();
    if (onChange) onChange(trusted);
}

void AccessibilityMonitor::updateUntrustedPoll() {
    // The background observer doubles as the flag that background monitoring has started; without
    // it, a loss of trust starts no poll.
    if (!backgroundObserver_) return;
    if (isTrusted_.get()) {
        if (untrustedPoll_) c_.loop.cancel(*untrustedPoll_);
        untrustedPoll_.reset();
    } else if (!untrustedPoll_) {
        untrustedPoll_ = c_.loop.repeating(kInterval, life_.guard([this] { refresh(); }));
    }
}

platform::Workspace::ObserverId AccessibilityMonitor::observeActivation() {
    return c_.workspace.observe(platform::Workspace::Notice::didActivate,
                                life_.guard([this](const platform::RunningApplication& app) {
                                    // Activation of other applications is ignored. Coming back to
                                    // this one is a likely moment for a change, for example after
                                    // a visit to the system's settings.
                                    if (app.pid == c_.ownPid) refresh();
                                }));
}

void AccessibilityMonitor::beginWatching() {
    // Only the step from 0 to 1 installs anything; a second watcher just raises the count.
    if (++watchers_ != 1) return;
    noticeObserver_ = c_.notifications.observe(
        platform::AccessibilityTrust::kTrustChangedNotification,
        life_.guard([this] { c_.loop.after(kNoticeDelay, life_.guard([this] { refresh(); })); }));
    activationObserver_ = observeActivation();
    // Only where a change can pass unannounced: elsewhere the notice and activation are enough.
    if (!c_.trust.announcesChanges())
        timer_ = c_.loop.repeating(kInterval, life_.guard([this] { refresh(); }));
    // Picks up a change that happened while nobody was watching.
    refresh();
}

void AccessibilityMonitor::endWatching() {
    // The count stops at 0, so a surplus call can't make the next beginWatching miss the step to
    // 1.
    if (watchers_ > 0) --watchers_;
    if (watchers_ != 0) return;
    if (timer_) c_.loop.cancel(*timer_);
    timer_.reset();
    if (noticeObserver_) c_.notifications.removeObserver(*noticeObserver_);
    noticeObserver_.reset();
    if (activationObserver_) c_.workspace.removeObserver(*activationObserver_);
    activationObserver_.reset();
}

void AccessibilityMonitor::startBackgroundMonitoring() {
    if (backgroundObserver_) return;
    backgroundObserver_ = observeActivation();
    refresh();
    // Needed besides refresh, which returns early when the answer is unchanged: an app that starts
    // untrusted would otherwise get no poll.
    updateUntrustedPoll();
}

bool AccessibilityMonitor::applicationIsActive() {
    auto front = c_.workspace.frontmostApplication();
    return front && front->pid == c_.ownPid;
}

bool AccessibilityMonitor::requestAccess() {
    // Read before the next line sets it, or every request would look like a repeat.
    bool askedBefore = c_.defaults.boolForKey(kRequestedKey);
    c_.defaults.set(kRequestedKey, platform::Value(true));
    // The calls run left to right and stop at the first true, so post-event access is requested
    // only when the two checks before it fail.
    bool result = c_.trust.isProcessTrustedWithPrompt() || c_.trust.preflightPostEventAccess() ||
                  c_.trust.requestPostEventAccess();
    if (!result) {
        if (askedBefore) {
            openSettings();
        } else {
            // Leave the system's prompt alone for a moment; open the page only if the user stayed.
            c_.loop.after(kSettingsDelay, life_.guard([this] {
                if (!isTrusted_.get() && applicationIsActive()) openSettings();
            }));
        }
    }
    refresh();
    return result;
}

void AccessibilityMonitor::openSettings() {
    c_.workspace.openURL(kSettingsURL);
}

} // namespace pierwick
