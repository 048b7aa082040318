#pragma once
// What the About page says: name and version, the four links on the maker's web host, and the
// footer line with the current year.

#include "Platform/Bundle.h"

#include <array>
#include <string>

namespace pierwick::AboutPage {

inline constexpr const char* kMakerHost = "https://quillmoor.com";
inline constexpr const char* kMakerName = "Quillmoor";

struct Link {
    std::string title, address;
};

// The app's name lower-cased, every space a hyphen: "My App" → "my-app".
std::string slug(const std::string& appName);
std::array<Link, 4> links(const std::string& appName);
// "© <year> <maker>", the year of `wallSeconds` (seconds since 1970) in local time.
std::string footer(double wallSeconds);

} // namespace pierwick::AboutPage
