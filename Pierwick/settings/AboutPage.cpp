/*
 * Makes the texts and addresses of the About page from the app's name, the maker's host and a
 * clock value. links() turns the name into a path segment through slug() and then
 * percentEncoded(), and puts the addresses together on the host. Nothing is stored between calls.
 */
#include "Pierwick/settings/AboutPage.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace pierwick::AboutPage {

std::string slug(const std::string& appName) {
    std::string out = appName;
    // Works byte by byte; the parameter is unsigned because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c == ' ' ? '-' : static_cast<char>(std::tolower(c)); });
    return out;
}

std::string makerHost() {
    return PIERWICK_MAKER_HOST;
}

namespace {
// Every byte but the unreserved characters of an address as %XX.
std::string percentEncoded(const std::string& segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Each byte of a multi-byte character is encoded on its own: C3 A9 becomes %C3%A9.
    for (unsigned char c : segment) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}
} // namespace

std::array<Link, 4> links(const std::string& appName, const std::string& host) {
    const std::string site = "https://" + host;
    // Only the name is encoded; `host` goes in as given, so it must come without a scheme.
    const std::string apps = site + "/apps/" + percentEncoded(slug(appName));
    return {{{"Website", apps},
             {"Release Notes", apps + "/release-notes"},
             {"Support", site + "/support"},
             {"Privacy", site + "/privacy"}}};
}

std::string footer(double wallSeconds) {
    std::time_t t = static_cast<std::time_t>(wallSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900, so 125 gives 2025.
    return "\u00A9 " + std::to_string(local.tm_year + 1900) + " " + kMakerName;
}

} // namespace pierwick::AboutPage
