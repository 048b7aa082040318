// The library's two exported entry points. The plug-in finds its own bundle from the library's path:
// X.docktileplugin/Contents/MacOS/<library>, three components up.

#include "PierwickDockTilePlugIn.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

using pierwick::platform::DockTilePlugIn;

namespace {

std::string ownBundlePath() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&ownBundlePath), &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved)) return {};
    return std::filesystem::path(resolved).parent_path().parent_path().parent_path().string();
}

} // namespace

extern "C" __attribute__((visibility("default"))) DockTilePlugIn*
DockTilePlugInCreate(const DockTilePlugIn::Environment* environment) {
    if (!environment) return nullptr;
    return new pierwick::PierwickDockTilePlugIn(*environment, ownBundlePath());
}

extern "C" __attribute__((visibility("default"))) void DockTilePlugInDestroy(DockTilePlugIn* plugIn) {
    delete plugIn;
}
