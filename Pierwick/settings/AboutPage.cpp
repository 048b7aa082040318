#include "Pierwick/settings/AboutPage.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace pierwick::AboutPage {

std::string slug(const std::string& appName) {
    std::string out = appName;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return c == ' ' ? '-' : static_cast<char>(std::tolower(c));
    });
    return out;
}

std::array<Link, 4> links(const std::string& appName) {
    const std::string host = kMakerHost;
    const std::string apps = host + "/apps/" + slug(appName);
    return {{{"Website", apps},
             {"Release Notes", apps + "/release-notes"},
             {"Support", host + "/support"},
             {"Privacy", host + "/privacy"}}};
}

std::string footer(double wallSeconds) {
    std::time_t t = static_cast<std::time_t>(wallSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return "\u00A9 " + std::to_string(local.tm_year + 1900) + " " + kMakerName;
}

} // namespace pierwick::AboutPage
