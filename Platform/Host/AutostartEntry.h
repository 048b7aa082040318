#pragma once
// A freedesktop autostart entry: "<folder>/<name>.desktop", which the desktop session reads at login
// and starts. It reads as on when a session would start it: a readable desktop entry of an
// application with a command, not hidden (Hidden, GNOME's X-GNOME-Autostart-enabled), shown on this
// desktop ($XDG_CURRENT_DESKTOP against OnlyShowIn and NotShowIn) and whose programs (TryExec, the
// command's first word, and the program env runs) are there. Only a folder that is this user's own is used;
// an entry is written through a temporary file renamed over it, so a link at its name is replaced, never
// followed.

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
    // A command that starts `program` with `arguments`, with `assignment` ("NAME=value", may be empty)
    // in its environment. Sessions look for an entry's first word before undoing its "%%", and env
    // takes any word with "=" for an assignment, so a program whose path holds either is started by
    // /bin/sh, which receives the path as an argument and never reads it as code.
    static std::vector<std::string> command(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            const std::string& assignment = {});

    AutostartEntry(std::string folder, const std::string& name)
        : folder_(std::move(folder)), path_(folder_ + "/" + name + ".desktop") {}

    const std::string& path() const { return path_; }

    enum class Reading { absent, off, programGone, on };
    // What a session makes of the entry; programGone when it would start it but for a missing program.
    Reading read() const;
    bool enabled() const { return read() == Reading::on; }
    // An application entry titled `title` that runs `command`, which starts `program` (its TryExec);
    // empty on success, else why not.
    std::optional<std::string> write(const std::string& title, const std::vector<std::string>& command,
                                     const std::string& program) const;
    std::optional<std::string> remove() const;

  private:
    std::string folder_, path_;
};

} // namespace pierwick::host
