#pragma once
// A freedesktop autostart entry: "<folder>/<name>.desktop", which the desktop session reads at login
// and starts. It is on while the file is a desktop entry that no one has switched off (Hidden=true,
// or GNOME's X-GNOME-Autostart-enabled=false); writing replaces the whole entry, removing deletes it.

#include <optional>
#include <string>
#include <vector>

namespace pierwick::host {

class AutostartEntry {
public:
    // $XDG_CONFIG_HOME/autostart (~/.config/autostart); empty when the user has no home folder.
    static std::string defaultFolder();
    // The Exec value that runs `command` (program first): each argument in double quotes with `"`,
    // `` ` ``, `$` and `\` escaped and `%` written as `%%`, then escaped once more as a string value.
    static std::string execValue(const std::vector<std::string>& command);

    AutostartEntry(std::string folder, const std::string& name) : folder_(std::move(folder)), path_(folder_ + "/" + name + ".desktop") {}

    const std::string& path() const { return path_; }
    bool enabled() const;
    // An application entry titled `title` that runs `command`; empty on success, else why not.
    std::optional<std::string> write(const std::string& title, const std::vector<std::string>& command) const;
    std::optional<std::string> remove() const;

private:
    std::string folder_, path_;
};

} // namespace pierwick::host
