#pragma once
// The main bundle: where the running executable lives and what its Info.plist says.

#include "Value.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace pierwick::platform {

class Bundle {
  public:
    virtual ~Bundle() = default;

    // The executable's path as it was started (not resolved through links); empty when unknown.
    virtual std::string executablePath() const = 0;
    // The bundle folder (".../Pierwick.app"); for an executable outside a bundle, its own folder.
    virtual std::string bundlePath() const = 0;
    // The Info.plist dictionary; empty when the bundle has none.
    virtual const ValueDict& infoDictionary() const = 0;
    // Contents/Resources of the bundle.
    virtual std::string resourcesPath() const = 0;
    // Contents/Frameworks of the bundle: the libraries the executable loads.
    std::string privateFrameworksPath() const { return bundlePath() + "/Contents/Frameworks"; }

    // The content-modification time of the executable file, seconds since 1970; empty when unreadable.
    virtual std::optional<double> executableModificationTime() const {
        std::error_code ec;
        auto t = std::filesystem::last_write_time(executablePath(), ec);
        if (ec) return std::nullopt;
        auto sys = std::chrono::file_clock::to_sys(t);
        return std::chrono::duration<double>(sys.time_since_epoch()).count();
    }

    std::optional<std::string> bundleIdentifier() const { return infoString("CFBundleIdentifier"); }
    // The bundle's own icon: the picture in Resources that CFBundleIconFile names (".png" added to a
    // name without an extension); empty when the bundle names none.
    std::string iconFilePath() const {
        auto name = infoString("CFBundleIconFile");
        if (!name || name->empty()) return {};
        if (std::filesystem::path(*name).extension().empty()) *name += ".png";
        return resourcesPath() + "/" + *name;
    }
    std::optional<std::string> infoString(const std::string& key) const {
        auto it = infoDictionary().find(key);
        if (it == infoDictionary().end() || !it->second.isString()) return std::nullopt;
        return *it->second.asString();
    }
};

} // namespace pierwick::platform
