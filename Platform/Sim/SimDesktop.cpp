/*
 * Keeps the applications in one vector, in launch order. Quitting only sets a flag, so the entry
 * stays and the lookups skip it.
 */
#include "SimDesktop.h"

namespace pierwick::sim {

int SimDesktop::addApp(SimApp app) {
    if (app.pid == 0) app.pid = nextPid_++;
    if (app.launchTime == 0) app.launchTime = loop_.nowWall();
    // Growing the vector can move its elements, so pointers obtained earlier from app() or
    // runningApps() must be fetched again.
    apps_.push_back(std::move(app));
    return apps_.back().pid;
}

SimApp* SimDesktop::app(int pid) {
    for (auto& a : apps_)
        if (a.pid == pid && !a.terminated) return &a;
    return nullptr;
}

SimApp* SimDesktop::appWithBundleIdentifier(const std::string& bundleIdentifier) {
    for (auto& a : apps_)
        if (a.bundleIdentifier == bundleIdentifier && !a.terminated) return &a;
    return nullptr;
}

std::vector<SimApp*> SimDesktop::runningApps() {
    std::vector<SimApp*> out;
    for (auto& a : apps_)
        if (!a.terminated) out.push_back(&a);
    return out;
}

void SimDesktop::terminateApp(int pid) {
    if (SimApp* a = app(pid)) a->terminated = true;
}

} // namespace pierwick::sim
