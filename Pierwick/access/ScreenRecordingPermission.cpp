/*
 * Combines a quick access check, a stored "asked before" flag and, when the check fails although
 * the flag is set, a real content request into one of three states. Each refresh takes a number,
 * and settle() accepts a result only when its number is above the newest settled one, so late
 * answers cannot undo newer ones. Watching counts its users and keeps one activation observer
 * while the count is above zero; both the first look and later activations post their refresh to
 * the main loop.
 */
#include "Pierwick/access/ScreenRecordingPermission.h"

#include "Pierwick/core/Deadline.h"
#include "Pierwick/core/Services.h"

namespace pierwick {

using Status = ScreenRecordingPermission::Status;

ScreenRecordingPermission::ScreenRecordingPermission(Context context) : c_(context) {
    status_.setSilently(c_.capture.preflightAccess() ? Status::granted
                        : hasRequested()             ? Status::denied
                                                     : Status::notRequested);
}

ScreenRecordingPermission::~ScreenRecordingPermission() {
    if (auto token = activationObserver_.get()) c_.workspace.removeObserver(*token);
}

ScreenRecordingPermission& ScreenRecordingPermission::shared() {
    return Services::current().get<ScreenRecordingPermission>();
}

bool ScreenRecordingPermission::hasRequested() const {
    return c_.defaults.boolForKey(kHasRequestedKey);
}

bool ScreenRecordingPermission::request() {
    // Stored whatever the answer turns out to be, so that from now on a failing quick check reads
    // as denied instead of notRequested.
    c_.defaults.set(kHasRequestedKey, true);
    bool granted = c_.capture.requestAccess();
    // A request decides over any refresh still running.
    newestSettled_ = refreshesStarted_;
    status_.set(granted ? Status::granted : Status::denied);
    return granted;
}

// Example: refreshes 1 and 2 start and 2 ends first, so newestSettled_ is 2; when 1 ends, 1 > 2 is
// false and the status stays. Its `done` still runs, with the current status rather than the
// result it found itself.
void ScreenRecordingPermission::settle(std::uint64_t generation, Status status,
                                       const std::function<void(Status)>& done) {
    if (generation > newestSettled_) {
        newestSettled_ = generation;
        status_.set(status);
    }
    if (done) done(status_.get());
}

void ScreenRecordingPermission::refresh(std::function<void(Status)> done) {
    const std::uint64_t generation = ++refreshesStarted_;
    if (c_.capture.preflightAccess()) return settle(generation, Status::granted, done);
    // Never asked: settle without the probe, so the content request below runs only once the flag
    // is set.
    if (!hasRequested()) return settle(generation, Status::notRequested, done);
    struct Probed {};
    auto alive = life_.weak();
    platform::ScreenCapture& capture = c_.capture;
    Deadline::run<Probed>(
        c_.loop, kProbeSeconds,
        [&capture](auto finish) {
            capture.getShareableContent(false, true, [finish](auto content, std::string error) {
                if (content)
                    finish(Probed{});
                else
                    finish(error.empty() ? std::string("no content") : error);
            });
        },
        [this, alive, generation, done](Deadline::Result<Probed> result) {
            // When the object is gone before the probe ends, nothing is settled and `done` is not
            // called. Otherwise a timeout and an error both count as denied.
            if (alive.expired()) return;
            settle(generation, std::holds_alternative<Probed>(result) ? Status::granted : Status::denied,
                   done);
        });
}

void ScreenRecordingPermission::beginWatching() {
    watchers_.set(watchers_.get() + 1);
    auto alive = life_.weak();
    c_.loop.post([this, alive] {
        if (!alive.expired()) refresh();
    });
    if (watchers_.get() == 1 && !activationObserver_.get()) {
        activationObserver_.set(c_.workspace.observe(platform::Workspace::Notice::didActivate,
                                                     [this, alive](const platform::RunningApplication& app) {
                                                         // Only this app's own activation matters, as when
                                                         // the user comes back from the system settings.
                                                         if (app.pid != c_.ownPid || alive.expired()) return;
                                                         c_.loop.post([this, alive] {
                                                             if (!alive.expired()) refresh();
                                                         });
                                                     }));
    }
}

void ScreenRecordingPermission::endWatching() {
    // Stops at zero: a negative count would keep the next beginWatching() from reaching 1 and
    // adding the observer.
    if (watchers_.get() > 0) watchers_.set(watchers_.get() - 1);
    if (watchers_.get() == 0) {
        if (auto token = activationObserver_.get()) {
            c_.workspace.removeObserver(*token);
            activationObserver_.set(std::nullopt);
        }
    }
}

void ScreenRecordingPermission::openSystemSettings(platform::Workspace& workspace) {
    workspace.openURL(kSettingsAddress);
}

} // namespace pierwick
