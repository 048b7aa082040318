#include "AutostartEntry.h"

#include "SettingsFile.h"
#include "UserFolders.h"

#include <filesystem>
#include <sstream>

namespace pierwick::host {

namespace {

// A value as the desktop entry format stores strings: backslash, newline, tab and carriage return
// escaped.
std::string stringValue(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::string AutostartEntry::defaultFolder() {
    const std::string config = UserFolders::configHome();
    return config.empty() ? std::string() : config + "/autostart";
}

std::string AutostartEntry::execValue(const std::vector<std::string>& command) {
    std::string exec;
    for (const auto& argument : command) {
        if (!exec.empty()) exec += ' ';
        exec += '"';
        for (char ch : argument) {
            if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') exec += '\\';
            exec += ch;
            // A lone % would start a field code, which the session replaces.
            if (ch == '%') exec += '%';
        }
        exec += '"';
    }
    return stringValue(exec);
}

bool AutostartEntry::enabled() const {
    const auto contents = SettingsFile(path_).read();
    if (contents.state != SettingsFile::Contents::State::read) return false;
    std::istringstream lines(contents.bytes);
    bool inEntry = false, isEntry = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            isEntry = isEntry || inEntry;
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntry || equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return isEntry;
}

std::optional<std::string> AutostartEntry::write(const std::string& title, const std::vector<std::string>& command) const {
    if (folder_.empty()) return "There is no autostart folder: the home folder is unknown.";
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return "The autostart folder " + folder_ + " could not be made: " + ec.message() + ".";
    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + stringValue(title) +
                              "\nExec=" + execValue(command) + "\n";
    if (!SettingsFile(path_).replace(entry)) return "The autostart entry " + path_ + " could not be written.";
    return std::nullopt;
}

std::optional<std::string> AutostartEntry::remove() const {
    std::error_code ec;
    if (!std::filesystem::remove(path_, ec) && ec)
        return "The autostart entry " + path_ + " could not be removed: " + ec.message() + ".";
    return std::nullopt;
}

} // namespace pierwick::host
