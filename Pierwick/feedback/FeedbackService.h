#pragma once
// Facts about the running program that the About page shows and feedback carries: its display
// name and its version text, read from the information list on every call.

#include "Platform/Bundle.h"

#include <string>

namespace pierwick::FeedbackService {

// CFBundleDisplayName when it is text (even empty), else CFBundleName, else "App".
std::string appName(const platform::Bundle& bundle);
// CFBundleShortVersionString (else "0.0.0"), then " (<CFBundleVersion>)" when that is text.
std::string appVersion(const platform::Bundle& bundle);

} // namespace pierwick::FeedbackService
