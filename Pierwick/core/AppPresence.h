#pragma once
// Whether the app is running for this user. The running app holds a per-user marker; the answer is
// the marker's holder, when that process is this user's and runs the app's own executable.
// A command-line run of the same executable never holds the marker, so it never counts.

#include "Platform/Processes.h"

#include <optional>
#include <string>

namespace pierwick::AppPresence {

inline constexpr const char* kMarker = "com.quillmoor.pierwick.app";
inline constexpr const char* kExecutableSuffix = "Pierwick.app/Contents/MacOS/Pierwick";

// The running app's pid, if there is one (never this process).
std::optional<int> runningAppPid(const platform::Processes& processes);
// Claims the marker for this process; false when another process holds it.
bool claim(platform::Processes& processes);

} // namespace pierwick::AppPresence
