#pragma once
// The main bundle found from the executable's path, laid out as on macOS:
// X.app/Contents/{MacOS/<exe>, Info.plist, Resources}.

#include "Platform/Bundle.h"

#include <mutex>

namespace pierwick::host {

class HostBundle final : public platform::Bundle {
  public:
    // `executablePath` as started; relative paths are taken against the working folder.
    explicit HostBundle(std::string executablePath);
    // The path the main bundle is found from: the path this process was started with (the kernel's
    // record of the exec'd file name) when it lies in a bundle's Contents/MacOS folder, else the
    // resolved path of the running executable (started through a link outside its bundle).
    static std::string mainExecutablePath();
    // The Info.plist dictionary of the bundle at `bundlePath`; empty when it is missing or unreadable.
    static platform::ValueDict infoAt(const std::string& bundlePath);

    std::string executablePath() const override { return executable_; }
    std::string bundlePath() const override { return bundle_; }
    // Read on first use: most command-line runs never look at it.
    const platform::ValueDict& infoDictionary() const override;
    std::string resourcesPath() const override { return resources_; }

  private:
    std::string executable_, bundle_, resources_;
    bool hasInfo_ = false; // a bundle's Contents/MacOS holds the executable
    mutable std::once_flag infoRead_;
    mutable platform::ValueDict info_;
};

} // namespace pierwick::host
