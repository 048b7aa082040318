/*
 * Opens a plug-in's library, makes the plug-in through its exported create function and keeps the
 * matching destroy function for unload(). Each load starts by unloading the previous plug-in, and
 * the destructor unloads too.
 */
#include "SimDock.h"

#include <dlfcn.h>
#include <filesystem>

namespace pierwick::sim {

SimDock::~SimDock() {
    unload();
}

bool SimDock::load(const std::string& plugInBundlePath) {
    unload();
    std::filesystem::path bundle = std::filesystem::path(plugInBundlePath).lexically_normal();
    // A trailing slash leaves no file name: "/x/Clock.docktileplugin/" loses it here, and the
    // library becomes Contents/MacOS/Clock inside the bundle.
    if (!bundle.has_filename()) bundle = bundle.parent_path();
    const std::string library = (bundle / "Contents" / "MacOS" / bundle.stem()).string();
    library_ = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* reason = ::dlerror();
        error_ = reason ? reason : "can't load " + library;
        return false;
    }
    auto create = reinterpret_cast<platform::DockTilePlugIn::CreateFunction>(
        ::dlsym(library_, platform::DockTilePlugIn::kCreateSymbol));
    destroy_ = reinterpret_cast<platform::DockTilePlugIn::DestroyFunction>(
        ::dlsym(library_, platform::DockTilePlugIn::kDestroySymbol));
    plugIn_ = create && destroy_ ? create(&environment_) : nullptr;
    if (!plugIn_) {
        error_ = "no Dock-tile plug-in entry in " + library;
        unload();
        return false;
    }
    return true;
}

void SimDock::unload() {
    // The plug-in's code lives in the library, so it must go before dlclose.
    if (plugIn_) destroy_(plugIn_);
    plugIn_ = nullptr;
    destroy_ = nullptr;
    if (library_) ::dlclose(library_);
    library_ = nullptr;
}

} // namespace pierwick::sim
