#include "AppPresence.h"

namespace pierwick::AppPresence {

std::optional<int> runningAppPid(const platform::Processes& processes) {
    auto holder = processes.markerHolder(kMarker);
    if (!holder || *holder == processes.ownPid()) return std::nullopt;
    // Only the holder is looked at, however many processes run.
    auto p = processes.process(*holder);
    if (p && p->uid == processes.ownUid() && p->executablePath.ends_with(kExecutableSuffix)) return p->pid;
    return std::nullopt;
}

bool claim(platform::Processes& processes) {
    return processes.holdMarker(kMarker);
}

} // namespace pierwick::AppPresence
