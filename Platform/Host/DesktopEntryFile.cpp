/*
 * Reads the text of a desktop entry into a map of raw values, which the getters interpret only
 * when asked. The parser goes line by line, and the group last opened decides whether a key is
 * stored. One malformed line anywhere gives up the whole result. The raw lookup serves the boolean
 * and the unescaped string, and the list is split from that string.
 */
#include "DesktopEntryFile.h"

#include <sstream>

namespace pierwick::host {

namespace {

constexpr const char* kGroup = "Desktop Entry";
constexpr const char* kBlank = " \t\r\n\v\f";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) return {};
    // The last non-blank is sure to exist here, since a first one was found. As "\r" counts as
    // blank, CRLF line ends vanish too.
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

} // namespace

std::optional<DesktopEntryFile> DesktopEntryFile::parse(const std::string& text) {
    DesktopEntryFile file;
    std::istringstream lines(text);
    std::optional<std::string> group;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) return std::nullopt;
            std::string name = line.substr(1, line.size() - 2);
            // An unset group marks that no header has been seen, so only the first header is held
            // to this name.
            if (!group && name != kGroup) return std::nullopt;
            group = std::move(name);
            continue;
        }
        const auto equals = line.find('=');
        if (!group || equals == std::string::npos) return std::nullopt;
        const std::string key = trimmed(line.substr(0, equals));
        if (key.empty()) return std::nullopt;
        // Keys of other groups must be well formed too, but are dropped. The first "=" splits the
        // line: "Exec=a b=c" stores "a b=c".
        if (*group == kGroup) file.values_[key] = trimmed(line.substr(equals + 1));
    }
    if (!group) return std::nullopt;
    return file;
}

std::optional<std::string> DesktopEntryFile::raw(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> DesktopEntryFile::string(const std::string& key) const {
    auto value = raw(key);
    if (!value) return value;
    std::string out;
    for (size_t i = 0; i < value->size(); ++i) {
        char ch = (*value)[i];
        // Stepping past the escaped character keeps it from starting another escape: raw "\\s"
        // becomes "\s", not a backslash and a space. A lone backslash at the end stays.
        if (ch == '\\' && i + 1 < value->size()) {
            switch ((*value)[++i]) {
            case 's':
                ch = ' ';
                break;
            case 'n':
                ch = '\n';
                break;
            case 't':
                ch = '\t';
                break;
            case 'r':
                ch = '\r';
                break;
            default:
                ch = (*value)[i];
            }
        }
        out += ch;
    }
    return out;
}

std::optional<bool> DesktopEntryFile::boolean(const std::string& key) const {
    const auto value = raw(key);
    // A missing key equals none of these texts, so it falls through to no value.
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    return std::nullopt;
}

std::vector<std::string> DesktopEntryFile::list(const std::string& key) const {
    std::vector<std::string> items;
    std::istringstream parts(string(key).value_or(""));
    for (std::string item; std::getline(parts, item, ';');)
        if (!item.empty()) items.push_back(item);
    return items;
}

} // namespace pierwick::host
