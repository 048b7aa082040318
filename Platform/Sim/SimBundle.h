/*
 * Answers each bundle query from public members that start out describing an installed
 * application, so a value assigned to one shows in the next call.
 */
#pragma once
// A bundle whose paths and info dictionary a test sets.

#include "Platform/Bundle.h"

namespace pierwick::sim {

class SimBundle final : public platform::Bundle {
  public:
    SimBundle()
        : executable_("/Applications/Pierwick.app/Contents/MacOS/Pierwick"),
          bundle_("/Applications/Pierwick.app"), info_{{"CFBundleIdentifier", "com.quillmoor.pierwick"},
                                                       {"CFBundleShortVersionString", "1.0.0"},
                                                       {"CFBundleVersion", "1"},
                                                       {"CFBundleIconFile", "AppIcon"}} {}

    std::string executablePath() const override { return executable_; }
    std::string bundlePath() const override { return bundle_; }
    // Refers to the member itself, so a caller holding the reference sees later edits and must not
    // outlive this object.
    const platform::ValueDict& infoDictionary() const override { return info_; }
    // Derived on each call: with bundle_ "/tmp/A.app" it gives "/tmp/A.app/Contents/Resources".
    std::string resourcesPath() const override { return bundle_ + "/Contents/Resources"; }
    std::optional<double> executableModificationTime() const override { return modificationTime_; }

    // Independent of each other: changing bundle_ alone leaves executablePath() at the old place.
    std::string executable_, bundle_;
    platform::ValueDict info_;
    // Empty until assigned, which reports no modification time.
    std::optional<double> modificationTime_;
};

} // namespace pierwick::sim
