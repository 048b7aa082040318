/*
 * Turns the calendar authorization code into a three-way status and keeps it current. Starts and
 * stops are counted around a single activation observer, and each re-read goes through refresh.
 */
#include "Pierwick/access/CalendarPermission.h"

namespace pierwick {

CalendarPermission::CalendarPermission(Context context) : c_(context) {
    // Seeds the status from the system, so it is meaningful before observing starts.
    status_.setSilently(statusFor(c_.calendar.authorizationStatusForEvents()));
}

CalendarPermission::~CalendarPermission() {
    if (auto token = activationObserver_.get()) c_.workspace.removeObserver(*token);
}

CalendarPermission::Status CalendarPermission::statusFor(int authorization) {
    switch (authorization) {
    case platform::Calendar::fullAccess:
        return Status::granted;
    case platform::Calendar::notDetermined:
        return Status::notRequested;
    default:
        return Status::denied;
    }
}

void CalendarPermission::refresh() {
    status_.set(statusFor(c_.calendar.authorizationStatusForEvents()));
}

void CalendarPermission::startObserving() {
    ++observers_;
    // Runs on every start, not just the first, so a view that joins later also sees a fresh
    // status.
    refresh();
    if (activationObserver_.get()) return;
    activationObserver_.set(c_.workspace.observe(platform::Workspace::Notice::didActivate,
                                                 life_.guard([this](const platform::RunningApplication& app) {
                                                     if (app.pid == c_.ownPid) refresh();
                                                 })));
}

void CalendarPermission::stopObserving() {
    if (observers_ > 0) --observers_;
    // After two starts and one stop the count is 1 and the observer stays; the second stop removes
    // it.
    if (observers_ > 0) return;
    if (auto token = activationObserver_.get()) c_.workspace.removeObserver(*token);
    // Clearing the token lets a later start register again and keeps the destructor from removing
    // it twice.
    activationObserver_.set(std::nullopt);
}

void CalendarPermission::openSettings(platform::Workspace& workspace) {
    workspace.openURL(kSettingsAddress);
}

} // namespace pierwick
