#include "AutostartEntry.h"

#include "DesktopEntryFile.h"
#include "PrivateFolder.h"
#include "SettingsFile.h"
#include "UserFolders.h"

#include "Platform/Descriptors.h"
#include "Platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pierwick::host {

namespace {

// A value as the desktop entry format stores strings: backslash, newline, tab and carriage return
// escaped.
std::string stringValue(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// `text` with every byte outside printable ASCII written as \xNN, for a message.
std::string shown(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        if (ch >= 0x20 && ch < 0x7F) {
            out += static_cast<char>(ch);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
        out += escaped;
    }
    return out;
}

// The words of an Exec value as a shell-like reader splits it; empty when its quotes are unbalanced.
std::optional<std::vector<std::string>> words(const std::string& exec) {
    std::vector<std::string> out;
    std::optional<std::string> word;
    char quote = 0;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char ch = exec[i];
        if (!quote && (ch == ' ' || ch == '\t' || ch == '\n')) {
            if (word) out.push_back(std::move(*word));
            word.reset();
            continue;
        }
        if (!word) word.emplace();
        if (quote == '\'') {
            if (ch == '\'')
                quote = 0;
            else
                *word += ch;
        } else if (ch == '\\' && i + 1 < exec.size() && (!quote || std::strchr("\"`$\\", exec[i + 1]))) {
            *word += exec[++i];
        } else if (quote == '"') {
            if (ch == '"')
                quote = 0;
            else
                *word += ch;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else {
            *word += ch;
        }
    }
    if (quote) return std::nullopt;
    if (word) out.push_back(std::move(*word));
    return out;
}

// The programs a command starts: its first word, and for env the program env runs after its
// assignments (as entries of earlier builds ran the app).
std::vector<std::string> programsOf(const std::vector<std::string>& command) {
    std::vector<std::string> programs;
    if (command.empty()) return programs;
    programs.push_back(command[0]);
    if (command[0] != "env" && command[0] != "/usr/bin/env") return programs;
    auto run = std::find_if(command.begin() + 1, command.end(),
                            [](const std::string& word) { return word.find('=') == std::string::npos; });
    if (run != command.end()) programs.push_back(*run);
    return programs;
}

// Whether a session finds `program`: a path to a file it may run, or a name on $PATH.
bool programFound(const std::string& program) {
    auto runnable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) return runnable(program);
    const char* search = std::getenv("PATH");
    std::istringstream folders(search ? search : "/bin:/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (runnable((folder.empty() ? "." : folder) + "/" + program)) return true;
    return false;
}

// Whether the entry is shown on the desktops of $XDG_CURRENT_DESKTOP: the first of them that either
// list names decides; with none named, only an entry without OnlyShowIn is.
bool shownHere(const DesktopEntryFile& entry) {
    const auto only = entry.list("OnlyShowIn"), never = entry.list("NotShowIn");
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    std::istringstream desktops(current ? current : "");
    for (std::string desktop; std::getline(desktops, desktop, ':');) {
        if (std::find(only.begin(), only.end(), desktop) != only.end()) return true;
        if (std::find(never.begin(), never.end(), desktop) != never.end()) return false;
    }
    return only.empty();
}

// Writes `bytes` as `name` in the open folder `folder`: through a temporary file that is never a
// link, renamed over whatever has the name. False, with errno set, when it could not.
bool replaceIn(int folder, const std::string& name, const std::string& bytes) {
    const std::string temp = "." + name + ".pierwick-write";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder, temp.c_str(), flags, 0600);
    // Whatever is in the way was left by a killed writer.
    if (fd < 0 && errno == EEXIST && ::unlinkat(folder, temp.c_str(), 0) == 0)
        fd = ::openat(folder, temp.c_str(), flags, 0600);
    if (fd < 0) return false;
    const bool written = platform::writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    if (written && ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0) return true;
    const int error = errno;
    ::unlinkat(folder, temp.c_str(), 0);
    errno = error;
    return false;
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

std::vector<std::string> AutostartEntry::command(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 const std::string& assignment) {
    std::vector<std::string> out;
    const bool direct = program.rfind('/', 0) == 0 && program.find('%') == std::string::npos &&
                        (assignment.empty() || program.find('=') == std::string::npos);
    if (direct && assignment.empty())
        out = {program};
    else if (direct)
        out = {"/usr/bin/env", assignment, program};
    else
        out = {"/bin/sh", "-c",
               (assignment.empty() ? "" : "export " + assignment + "; ") + "exec \"$0\" \"$@\"", program};
    out.insert(out.end(), arguments.begin(), arguments.end());
    return out;
}

AutostartEntry::Reading AutostartEntry::read() const {
    const auto contents = SettingsFile(path_).read();
    if (contents.state == SettingsFile::Contents::State::missing) return Reading::absent;
    if (contents.state != SettingsFile::Contents::State::read) return Reading::off;
    const auto entry = DesktopEntryFile::parse(contents.bytes);
    if (!entry || entry->string("Type") != "Application") return Reading::off;
    if (entry->boolean("Hidden") == true || entry->boolean("X-GNOME-Autostart-enabled") == false)
        return Reading::off;
    if (!shownHere(*entry)) return Reading::off;
    const auto exec = entry->string("Exec");
    const auto command = exec ? words(*exec) : std::nullopt;
    if (!command || command->empty() || command->front().empty()) return Reading::off;
    auto programs = programsOf(*command);
    if (auto tryExec = entry->string("TryExec"); tryExec && !tryExec->empty()) programs.push_back(*tryExec);
    return std::all_of(programs.begin(), programs.end(), programFound) ? Reading::on : Reading::programGone;
}

std::optional<std::string> AutostartEntry::write(const std::string& title,
                                                 const std::vector<std::string>& command,
                                                 const std::string& program) const {
    if (folder_.empty()) return "There is no autostart folder: the home folder is unknown.";
    // The session's reader refuses a whole entry that is not UTF-8 (GLib checks it as Utf8 does).
    auto isUtf8 = [](const std::string& text) { return platform::Utf8::isValid(text); };
    const bool utf8 = isUtf8(title) && isUtf8(program) && std::all_of(command.begin(), command.end(), isUtf8);
    if (!utf8)
        return "Pierwick can't start at login from " + shown(program) +
               ": the path is not UTF-8 text, which autostart entries can't hold. Move Pierwick to a folder "
               "whose name is.";
    if (auto problem = PrivateFolder::make(folder_))
        return "The autostart folder can't be used: " + *problem + ".";
    int folder = -1;
    if (auto problem = PrivateFolder::open(folder_, folder))
        return "The autostart folder can't be used: " + *problem + ".";
    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + stringValue(title) +
                              "\nTryExec=" + stringValue(program) + "\nExec=" + execValue(command) + "\n";
    const std::string name = path_.substr(folder_.size() + 1);
    const bool written = replaceIn(folder, name, entry);
    const int error = errno;
    ::close(folder);
    if (!written)
        return "The autostart entry " + path_ + " could not be written: " + std::strerror(error) + ".";
    return std::nullopt;
}

std::optional<std::string> AutostartEntry::remove() const {
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
        return "The autostart entry " + path_ + " could not be removed: " + std::strerror(errno) + ".";
    return std::nullopt;
}

} // namespace pierwick::host
