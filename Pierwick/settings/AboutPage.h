#pragma once
// What the About page says: name and version, the four links on the maker's web host, and the
// footer line with the current year.

#include "Platform/Bundle.h"

#include <array>
#include <string>

namespace pierwick::AboutPage {

inline constexpr const char* kMakerName = "Quillmoor";

// The maker's web host, a setting of the build (PIERWICK_MAKER_HOST).
std::string makerHost();

struct Link {
    std::string title, address;
};

// The app's name lower-cased, every space a hyphen: "My App" → "my-app".
std::string slug(const std::string& appName);
// The four links on `host`, each an HTTPS address whose path is percent-encoded.
std::array<Link, 4> links(const std::string& appName, const std::string& host = makerHost());
// "© <year> <maker>", the year of `wallSeconds` (seconds since 1970) in local time.
std::string footer(double wallSeconds);

} // namespace pierwick::AboutPage
