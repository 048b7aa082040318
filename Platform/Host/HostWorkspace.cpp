/*
 * Finds running applications among the system's processes and passes activation between them. A
 * process is an application if it belongs to this user, runs from a bundle's Contents/MacOS and,
 * unless it is this process, holds its bundle's marker; describe() decides this for every lookup.
 * Activating another application posts a notification named after its pid, which that process
 * hears only after calling listenForActivationRequests(). Active state and policy are known only
 * for this process, and its observers are told through the main loop, not directly.
 */
#include "HostWorkspace.h"

#include "HostBundle.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace pierwick::host {

using platform::RunningApplication;

namespace {

// "X.app" of ".../X.app/Contents/MacOS/<name>", else empty.
std::string bundleOf(const std::string& executable) {
    const std::string marker = ".app/Contents/MacOS/";
    // The last match picks the innermost bundle when one application is nested in another.
    auto at = executable.rfind(marker);
    // A further slash means the file lies deeper than Contents/MacOS, so it is not taken as the
    // bundle's application.
    if (at == std::string::npos || executable.find('/', at + marker.size()) != std::string::npos) return {};
    // The 4 keeps ".app": in "/opt/Foo.app/Contents/MacOS/Foo" the marker is at 8, and the first
    // 12 characters are "/opt/Foo.app".
    return executable.substr(0, at + 4);
}

// A path ending in a slash gives an empty name, which openApplication() refuses.
std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A missing key is false. Text is compared exactly, so case matters.
bool infoFlag(const platform::Bundle& bundle, const char* key) {
    auto it = bundle.infoDictionary().find(key);
    if (it == bundle.infoDictionary().end()) return false;
    if (auto flag = it->second.asBool()) return *flag;
    auto text = it->second.asString();
    return text && (*text == "1" || *text == "YES" || *text == "true");
}

// The policy an application starts in: what its Info.plist declares (LSUIElement: an agent without a
// Dock icon; LSBackgroundOnly: no user interface at all), else regular.
platform::ActivationPolicy declaredPolicy(const platform::Bundle& bundle) {
    // Tested first, so it wins when a bundle declares both keys.
    if (infoFlag(bundle, "LSBackgroundOnly")) return platform::ActivationPolicy::prohibited;
    if (infoFlag(bundle, "LSUIElement")) return platform::ActivationPolicy::accessory;
    return platform::ActivationPolicy::regular;
}

} // namespace

// Sender and listener both build the name here, so they agree on it; process 4321 listens on a
// name ending in ".activate.4321".
std::string HostWorkspace::activationRequestName(int pid) {
    return "com.quillmoor.pierwick.workspace.activate." + std::to_string(pid);
}

HostWorkspace::HostWorkspace(platform::Processes& processes, const platform::Bundle& bundle,
                             platform::DistributedNotifications& notifications, platform::MainLoop& loop)
    : processes_(processes), bundle_(bundle), notifications_(notifications), loop_(loop),
      policy_(declaredPolicy(bundle)) {}

// Call this once: a second call would overwrite the only observer id the destructor can remove.
// The process is marked active before `onActivationRequest` runs, so the hook already sees the new
// state.
void HostWorkspace::listenForActivationRequests() {
    requestObserver_ = notifications_.observe(activationRequestName(processes_.ownPid()), life_.guard([this] {
        activateSelf();
        if (onActivationRequest) onActivationRequest();
    }));
}

HostWorkspace::~HostWorkspace() {
    if (requestObserver_) notifications_.removeObserver(requestObserver_);
}

// Answers are kept for the life of this object, empty ones included, so scans don't reread each
// Info.plist; a later change to that file goes unnoticed.
std::string HostWorkspace::bundleIdentifierAt(const std::string& bundlePath) {
    if (auto it = identifiers_.find(bundlePath); it != identifiers_.end()) return it->second;
    std::string identifier;
    const auto info = HostBundle::infoAt(bundlePath);
    if (auto it = info.find("CFBundleIdentifier"); it != info.end() && it->second.isString())
        identifier = *it->second.asString();
    identifiers_[bundlePath] = identifier;
    return identifier;
}

std::optional<RunningApplication> HostWorkspace::describe(const platform::ProcessInfo& process) {
    if (process.uid != processes_.ownUid()) return std::nullopt;
    const std::string bundlePath = bundleOf(process.executablePath);
    if (bundlePath.empty()) return std::nullopt;
    const bool self = process.pid == processes_.ownPid();
    // With no holder the optional is empty and differs from any pid, so the process is left out.
    // If 40 holds the marker, 41 from the same bundle is left out too. This process is exempt and
    // can be described before it checks in.
    const std::string identifier = bundleIdentifierAt(bundlePath);
    // Another process counts once it has checked in as its bundle's application.
    if (!self && (identifier.empty() || processes_.markerHolder(identifier + ".app") != process.pid))
        return std::nullopt;
    RunningApplication app;
    app.pid = process.pid;
    app.bundleIdentifier = identifier;
    app.bundlePath = bundlePath;
    app.executablePath = process.executablePath;
    app.name = lastComponent(process.executablePath);
    app.launchTime = process.startTime;
    // Listed only once it has checked in as its bundle's application, which it does when started up.
    app.finishedLaunching = true;
    // For other processes these two fields keep their defaults, as their state isn't known here.
    if (self) {
        app.activationPolicy = policy_;
        app.active = active_;
    }
    return app;
}

std::vector<RunningApplication> HostWorkspace::runningApplications() {
    std::vector<RunningApplication> apps;
    for (const auto& process : processes_.list())
        if (auto app = describe(process)) apps.push_back(*app);
    return apps;
}

// Avoids a full scan: besides this process, only the marker's holder could pass describe(). The
// identifier is compared again because this process is tried whatever was asked for.
std::vector<RunningApplication> HostWorkspace::runningApplications(const std::string& bundleIdentifier) {
    std::vector<RunningApplication> apps;
    auto add = [&](int pid) {
        if (auto app = application(pid); app && app->bundleIdentifier == bundleIdentifier)
            apps.push_back(*app);
    };
    add(processes_.ownPid());
    if (!bundleIdentifier.empty())
        if (auto holder = processes_.markerHolder(bundleIdentifier + ".app")) add(*holder);
    // Oldest first; equal launch times keep the order in which they were added.
    std::stable_sort(apps.begin(), apps.end(), [](const RunningApplication& a, const RunningApplication& b) {
        return a.launchTime < b.launchTime;
    });
    return apps;
}

std::optional<RunningApplication> HostWorkspace::application(int pid) {
    // That one process, not a scan of every process.
    if (auto process = processes_.process(pid)) return describe(*process);
    return std::nullopt;
}

// Empty means only that this application isn't active; it doesn't tell which other one is.
std::optional<RunningApplication> HostWorkspace::frontmostApplication() {
    if (!active_) return std::nullopt;
    return application(processes_.ownPid());
}

bool HostWorkspace::activate(int pid, bool) {
    if (pid == processes_.ownPid()) {
        activateSelf();
        return true;
    }
    if (!application(pid)) return false;
    // Given up as the request goes out, without waiting for the other process. The result says
    // whether the request was posted, not whether it was acted on.
    active_ = false;
    return notifications_.post(activationRequestName(pid));
}

// The lookup limits signals to this user's applications. SIGTERM can be handled by the receiver
// for an orderly exit; SIGKILL in forceTerminate() can't.
bool HostWorkspace::terminate(int pid) {
    return application(pid) && processes_.signal(pid, SIGTERM);
}

bool HostWorkspace::forceTerminate(int pid) {
    return application(pid) && processes_.signal(pid, SIGKILL);
}

bool HostWorkspace::openApplication(const std::string& bundlePath, bool activate) {
    const std::string name = lastComponent(bundlePath);
    // Four characters or fewer leave no name once ".app" is cut: "Foo.app" gives "Foo", which must
    // also be the executable's name.
    if (name.size() <= 4) return false;
    std::vector<std::string> environment;
    if (!activate) environment.push_back(std::string(kOpenedInBackground) + "=1");
    return processes_
        .spawn(bundlePath + "/Contents/MacOS/" + name.substr(0, name.size() - 4), {}, environment)
        .has_value();
}

// Works once per process: the mark is cleared so that children don't inherit it, and a second call
// returns false. The value is compared before unsetenv, which may invalidate the pointer.
bool HostWorkspace::takeOpenedInBackground() {
    const char* mark = std::getenv(kOpenedInBackground);
    const bool background = mark && std::string(mark) == "1";
    ::unsetenv(kOpenedInBackground);
    return background;
}

// rfind from position 0 matches only at the start, so this refuses macOS settings links and empty
// text.
bool HostWorkspace::canOpenURL(const std::string& url) {
    return !url.empty() && url.rfind("x-apple.systempreferences:", 0) != 0;
}

// True means xdg-open was started, not that the address was opened.
bool HostWorkspace::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    return processes_.spawn("/usr/bin/xdg-open", {url}).has_value();
}

void HostWorkspace::activateFileViewerSelecting(const std::string& path) {
    if (fileViewer)
        fileViewer(path);
    else
        processes_.spawn("/usr/bin/xdg-open", {path});
}

platform::Workspace::ObserverId
HostWorkspace::observe(Notice notice, std::function<void(const RunningApplication&)> handler) {
    ObserverId id = nextId_++;
    observers_[id] = {notice,
                      std::make_shared<std::function<void(const RunningApplication&)>>(std::move(handler))};
    return id;
}

void HostWorkspace::removeObserver(ObserverId id) {
    observers_.erase(id);
}

// The policy is stored before the hook runs, and the hook is called even when the value is
// unchanged.
bool HostWorkspace::setActivationPolicy(platform::ActivationPolicy policy) {
    policy_ = policy;
    if (onPolicyChange) onPolicyChange(policy);
    return true;
}

void HostWorkspace::setApplicationIconImage(const std::string& picturePath) {
    if (onIconImageChange) onIconImageChange(picturePath);
}

// Posts the notice even if already active, unlike applicationStateChanged().
void HostWorkspace::activateSelf() {
    active_ = true;
    if (onActivate) onActivate();
    postActivationNotice();
}

// Only a change from inactive to active is announced, so a report of `true` that follows
// activateSelf() doesn't announce the same activation twice.
void HostWorkspace::applicationStateChanged(bool active) {
    const bool became = active && !active_;
    active_ = active;
    if (became) postActivationNotice();
}

// Handlers run later from the loop, with a copy of the state as it was now. The weak reference
// drops a handler removed before its turn. Nothing is posted if this process doesn't run from a
// bundle.
void HostWorkspace::postActivationNotice() {
    auto self = application(processes_.ownPid());
    if (!self) return;
    for (auto& [id, observer] : observers_) {
        if (observer.first != Notice::didActivate) continue;
        std::weak_ptr<std::function<void(const RunningApplication&)>> weak = observer.second;
        loop_.post([weak, app = *self] {
            if (auto h = weak.lock()) (*h)(app);
        });
    }
}

// Turns the empty text cached for a bundle without an identifier into no value.
std::optional<std::string> HostWorkspace::bundleIdentifier(const std::string& bundlePath) {
    std::string identifier = bundleIdentifierAt(bundlePath);
    if (identifier.empty()) return std::nullopt;
    return identifier;
}

} // namespace pierwick::host
