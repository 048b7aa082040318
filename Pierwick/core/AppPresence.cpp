#include "AppPresence.h"

namespace pierwick::AppPresence {

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

std::optional<int> runningAppPid(const platform::Processes& processes) {
    auto holder = processes.markerHolder(kMarker);
    if (!holder || *holder == processes.ownPid()) return std::nullopt;
    for (const auto& p : processes.list())
        if (p.pid == *holder && p.uid == processes.ownUid() && endsWith(p.executablePath, kExecutableSuffix))
            return p.pid;
    return std::nullopt;
}

bool claim(platform::Processes& processes) { return processes.holdMarker(kMarker); }

} // namespace pierwick::AppPresence
