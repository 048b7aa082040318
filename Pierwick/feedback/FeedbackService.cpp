/*
 * Reads the app's name and version text from the bundle, with fixed fallbacks for missing entries.
 */
#include "FeedbackService.h"

namespace pierwick::FeedbackService {

std::string appName(const platform::Bundle& bundle) {
    if (auto name = bundle.infoString("CFBundleDisplayName")) return *name;
    if (auto name = bundle.infoString("CFBundleName")) return *name;
    return "App";
}

std::string appVersion(const platform::Bundle& bundle) {
    std::string version = bundle.infoString("CFBundleShortVersionString").value_or("0.0.0");
    // Version "1.2" with build "34" gives "1.2 (34)"; without a build the brackets are left out
    // too.
    if (auto build = bundle.infoString("CFBundleVersion")) version += " (" + *build + ")";
    return version;
}

} // namespace pierwick::FeedbackService
