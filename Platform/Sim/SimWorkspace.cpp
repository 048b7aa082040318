/*
 * Reads and changes the application records owned by the desktop, and reports launches,
 * activations and terminations to observers. Callers get snapshots made by describe(), which do
 * not follow later changes. Notices are posted to the desktop's loop, so a handler runs only once
 * that loop does, after the call that caused it has gone on. Opening an application goes through
 * launch() and activate(), and both kinds of termination go through quit(), so the notices are the
 * same whichever way a change comes about.
 */
#include "SimWorkspace.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace pierwick::sim {

using platform::ActivationPolicy;
using platform::RunningApplication;

platform::RunningApplication SimWorkspace::describe(const SimApp& app) const {
    RunningApplication r;
    r.pid = app.pid;
    r.bundleIdentifier = app.bundleIdentifier;
    r.bundlePath = app.bundlePath;
    r.executablePath = app.executablePath;
    r.name = app.name;
    switch (app.activationPolicy) {
    case SimApp::Policy::regular:
        r.activationPolicy = ActivationPolicy::regular;
        break;
    case SimApp::Policy::accessory:
        r.activationPolicy = ActivationPolicy::accessory;
        break;
    case SimApp::Policy::prohibited:
        r.activationPolicy = ActivationPolicy::prohibited;
        break;
    }
    r.hidden = app.hidden;
    r.active = app.active;
    r.terminated = app.terminated;
    r.finishedLaunching = app.finishedLaunching;
    r.launchTime = app.launchTime;
    return r;
}

std::vector<RunningApplication> SimWorkspace::runningApplications() {
    std::vector<RunningApplication> out;
    for (SimApp* app : desktop_.runningApps())
        out.push_back(describe(*app));
    return out;
}

std::optional<RunningApplication> SimWorkspace::application(int pid) {
    if (SimApp* app = desktop_.app(pid)) return describe(*app);
    return std::nullopt;
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() {
    // Can be empty while applications run: hide() clears the active flag and activates no other
    // application in its place.
    for (SimApp* app : desktop_.runningApps())
        if (app->active) return describe(*app);
    return std::nullopt;
}

bool SimWorkspace::activate(int pid, bool) {
    SimApp* target = desktop_.app(pid);
    if (!target) return false;
    // Every flag is cleared before the target's is set, which leaves one active application; the
    // target itself may be in this list.
    for (SimApp* app : desktop_.runningApps())
        app->active = false;
    target->active = true;
    target->hidden = false;
    notify(Notice::didActivate, pid);
    return true;
}

bool SimWorkspace::hide(int pid) {
    SimApp* app = desktop_.app(pid);
    if (!app) return false;
    app->hidden = true;
    app->active = false;
    return true;
}

bool SimWorkspace::unhide(int pid) {
    SimApp* app = desktop_.app(pid);
    if (!app) return false;
    app->hidden = false;
    return true;
}

bool SimWorkspace::terminate(int pid) {
    if (!desktop_.app(pid)) return false;
    // True means that the request reached a running application, not that it ended: one listed in
    // ignoresQuit keeps running.
    if (!ignoresQuit.count(pid)) quit(pid);
    return true;
}

bool SimWorkspace::forceTerminate(int pid) {
    if (!desktop_.app(pid)) return false;
    quit(pid);
    return true;
}

bool SimWorkspace::openApplication(const std::string& bundlePath, bool activateIt) {
    // Recorded before the outcome is known, so attempts that fail are listed too.
    openedApplications.push_back(bundlePath);
    for (SimApp* app : desktop_.runningApps())
        if (app->bundlePath == bundlePath) {
            if (activateIt) activate(app->pid, false);
            return true;
        }
    auto it = installed.find(bundlePath);
    if (it == installed.end()) return false;
    // Launches a copy of the installed entry, which therefore stays available for another start
    // after the application quits.
    int pid = launch(it->second);
    if (activateIt) activate(pid, false);
    return true;
}

bool SimWorkspace::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    openedURLs.push_back(url);
    return true;
}

bool SimWorkspace::canOpenURL(const std::string& url) {
    // The scheme is the text before the first colon: "mailto:someone" is looked up as "mailto".
    // Without a colon the whole string is looked up.
    return !url.empty() && !schemesWithoutHandler.count(url.substr(0, url.find(':')));
}

platform::Workspace::ObserverId
SimWorkspace::observe(Notice notice, std::function<void(const RunningApplication&)> handler) {
    ObserverId id = nextId_++;
    observers_[id] = {notice,
                      std::make_shared<std::function<void(const RunningApplication&)>>(std::move(handler))};
    return id;
}

void SimWorkspace::removeObserver(ObserverId id) {
    observers_.erase(id);
}

bool SimWorkspace::setActivationPolicy(ActivationPolicy policy) {
    policy_ = policy;
    policyChanges.push_back(policy);
    return true;
}

void SimWorkspace::activateSelf() {
    ++selfActivations;
    // This application need not be on the desktop; the attempt is counted above either way.
    if (desktop_.app(ownPid_)) activate(ownPid_, false);
}

int SimWorkspace::launch(SimApp app) {
    app.terminated = false;
    // Read now because app is moved from on the next line. The application must also be added
    // before the notices, since notify() looks it up by pid.
    const bool started = app.finishedLaunching;
    int pid = desktop_.addApp(std::move(app));
    notify(Notice::willLaunch, pid);
    if (started) notify(Notice::didLaunch, pid);
    return pid;
}

void SimWorkspace::finishLaunching(int pid) {
    SimApp* app = desktop_.app(pid);
    if (!app || app->finishedLaunching) return;
    app->finishedLaunching = true;
    notify(Notice::didLaunch, pid);
}

void SimWorkspace::quit(int pid) {
    SimApp* app = desktop_.app(pid);
    if (!app) return;
    // The snapshot is taken while the record can still be read; the notice then carries it with
    // the flags corrected, and needs no lookup after termination.
    RunningApplication last = describe(*app);
    desktop_.terminateApp(pid);
    last.terminated = true;
    last.active = false;
    notify(Notice::didTerminate, last);
}

void SimWorkspace::notify(Notice notice, int pid) {
    if (SimApp* app = desktop_.app(pid)) notify(notice, describe(*app));
}

void SimWorkspace::notify(Notice notice, const RunningApplication& app) {
    for (auto& [id, observer] : observers_) {
        if (observer.notice != notice) continue;
        // Weak, so a notice still in the queue is dropped if its observer is removed first. The
        // lock inside the posted work keeps the handler alive while it runs, even if it removes
        // itself. The application is captured by value and shows its state when the notice was
        // sent.
        std::weak_ptr<std::function<void(const RunningApplication&)>> weak = observer.handler;
        desktop_.loop().post([weak, app] {
            if (auto handler = weak.lock()) (*handler)(app);
        });
    }
}

std::optional<std::string> SimWorkspace::bundleIdentifier(const std::string& bundlePath) {
    // A running application without an identifier is passed over, so the installed entry for the
    // same path can still answer.
    for (SimApp* app : desktop_.runningApps())
        if (app->bundlePath == bundlePath && !app->bundleIdentifier.empty()) return app->bundleIdentifier;
    if (auto it = installed.find(bundlePath); it != installed.end() && !it->second.bundleIdentifier.empty())
        return it->second.bundleIdentifier;
    return std::nullopt;
}

std::optional<std::string> SimWorkspace::applicationPath(const std::string& bundleIdentifier) {
    if (bundleIdentifier.empty()) return std::nullopt;
    for (SimApp* app : desktop_.runningApps())
        if (app->bundleIdentifier == bundleIdentifier && !app->bundlePath.empty()) return app->bundlePath;
    // Goes through the map in path order, so the smallest path wins when several entries share the
    // identifier.
    for (auto& [path, app] : installed)
        if (app.bundleIdentifier == bundleIdentifier) return path;
    return std::nullopt;
}

namespace {

// A 32 × 32 rounded tile in a colour taken from the name, so each application looks its own.
std::shared_ptr<const platform::Picture> drawnIcon(const std::string& name) {
    const std::size_t h = std::hash<std::string>()(name);
    // Each channel lies between 60 and 219, which fits a byte: a remainder of 159 gives 60 + 159 =
    // 219.
    const std::uint8_t r = 60 + h % 160, g = 60 + (h >> 8) % 160, b = 60 + (h >> 16) % 160;
    auto picture = std::make_shared<platform::Picture>();
    picture->width = picture->height = 32;
    picture->rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // dx and dy measure how far a pixel lies outside the span 4 to 27, and are zero within
            // it, so only corners are cut. Pixel (0, 0) gives 16 + 16 = 32, above 16, and is
            // transparent; (1, 2) gives 9 + 4 = 13 and is opaque.
            const int dx = std::max({0, 4 - x, x - 27}), dy = std::max({0, 4 - y, y - 27});
            const bool inside = dx * dx + dy * dy <= 16;
            std::uint8_t* px = &picture->rgba[(y * 32 + x) * 4];
            px[0] = r, px[1] = g, px[2] = b, px[3] = inside ? 255 : 0;
        }
    return picture;
}

} // namespace

std::shared_ptr<const platform::Picture> SimWorkspace::applicationIcon(int pid) {
    SimApp* app = desktop_.app(pid);
    // Prefers the path, so a running application and iconForFile() on its bundle path get the same
    // picture.
    return app ? drawnIcon(app->bundlePath.empty() ? app->name : app->bundlePath) : nullptr;
}

std::shared_ptr<const platform::Picture> SimWorkspace::iconForFile(const std::string& path) {
    return path.empty() ? nullptr : drawnIcon(path);
}

} // namespace pierwick::sim
