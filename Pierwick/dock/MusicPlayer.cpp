/*
 * Searches the running applications for the player's identifier, passing over those still
 * launching or already terminated.
 */
#include "MusicPlayer.h"

namespace pierwick {

bool isRunning(MusicPlayer player, platform::Workspace& workspace) {
    const std::string_view identifier = rawValue(player);
    for (const auto& app : workspace.runningApplications())
        if (!app.terminated && app.finishedLaunching && app.bundleIdentifier == identifier) return true;
    return false;
}

} // namespace pierwick
