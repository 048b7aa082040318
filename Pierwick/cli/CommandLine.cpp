/*
 * Runs one command against the stored settings and turns it into text and an exit status. run
 * passes the arguments to runCommand, which picks a handler by the second argument; the handlers
 * collect their text in the context's out, and run flushes it once at the end, so a failed write
 * can still change the status. Errors go through fail, which prints at once. Restoring the menu
 * bar is either done in this process or handed to a running app through the shared defaults and a
 * notification.
 */
#include "Pierwick/cli/CommandLine.h"

#include "Pierwick/core/AppPresence.h"
#include "Pierwick/core/SettingsChange.h"
#include "Pierwick/core/SettingsRegistry.h"
#include "Pierwick/core/ValueText.h"
#include "Pierwick/menubar/MenuBarServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

namespace pierwick {

using platform::Value;

namespace {

// These words select the command-line mode whatever name the executable was started under. A
// command added to runCommand belongs here too, or it would start the application under another
// name. The three help words have no branch of their own in runCommand and end at its usage text.
const std::set<std::string>& commandWords() {
    static const std::set<std::string> words = {"status",  "settings", "get",    "set",
                                                "restore", "help",     "--help", "-h"};
    return words;
}

// Trailing slashes go first, so "/usr/bin/pierwick/" gives "pierwick" rather than an empty name.
std::string lastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns 1 so that a caller can end with "return fail(...)". Text already collected in c.out is
// kept, and run still flushes it afterwards.
int fail(CommandLine::Context& c, const std::string& message) {
    // Messages may quote the user's arguments or a stored text: never raw control characters.
    c.err << "pierwick: " << ValueText::printable(message) << "\n";
    c.err.flush();
    return 1;
}

// Only the first operand is used, as a group name compared without regard to ASCII case. A name
// that matches no group prints nothing and still returns 0.
int settingsCommand(CommandLine::Context& c, const std::vector<std::string>& operands) {
    SettingsRegistry registry(c.defaults);
    for (auto& row : registry.describeAll()) {
        if (!operands.empty()) {
            auto* g = row["group"].asString();
            if (!g || ValueText::asciiLowercased(*g) != ValueText::asciiLowercased(operands[0])) continue;
        }
        c.out << *row["key"].asString() << " = ";
        // A row may lack a value; its line then ends after the equals sign.
        if (auto it = row.find("value"); it != row.end()) c.out << ValueText::plain(it->second);
        c.out << "\n    " << *row["description"].asString() << "\n";
    }
    return 0;
}

int getCommand(CommandLine::Context& c, const std::vector<std::string>& operands) {
    // A wrong number of operands and an unknown key both leave this null, so they share the usage
    // message.
    const SettingsRegistry::Setting* s =
        operands.size() == 1 ? SettingsRegistry::setting(operands[0]) : nullptr;
    if (!s) return fail(c, "usage: pierwick get <key>");
    c.out << ValueText::plain(SettingsRegistry(c.defaults).currentValue(*s)) << "\n";
    return 0;
}

// Works in two passes: every pair is looked up and parsed into one table before anything is
// applied, so an unknown key anywhere in the list leaves all settings as they were. A repeated key
// keeps its last value.
int setCommand(CommandLine::Context& c, const std::vector<std::string>& operands) {
    if (operands.empty() || operands.size() % 2 != 0)
        return fail(c, "usage: pierwick set <key> <value> [<key> <value> \u2026]");
    SettingsChange::Table change;
    for (size_t i = 0; i < operands.size(); i += 2) {
        const SettingsRegistry::Setting* s = SettingsRegistry::setting(operands[i]);
        if (!s) return fail(c, "unknown setting " + operands[i] + "; see pierwick settings");
        // Stored under the setting's own key, which the printing loop below looks up again without
        // a null check.
        change[std::string(s->key)] = SettingsRegistry::parseCLIValue(operands[i + 1], *s);
    }
    if (auto error = SettingsChange::apply(change, c.defaults, c.notifications))
        return fail(c, error->description());
    SettingsRegistry registry(c.defaults);
    // Prints the values read back from the defaults, not the arguments, so the user sees what now
    // applies.
    for (auto& [key, value] : change)
        c.out << key << " = " << ValueText::plain(registry.currentValue(*SettingsRegistry::setting(key)))
              << "\n";
    return 0;
}

// A fresh token per request, so an answer to an earlier one is never taken for this one's.
std::string requestToken() {
    std::random_device random;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        // Eight hex digits and the terminating null. The zero padding keeps each part at full
        // width, so four parts make a token of 32 characters.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", random());
        token += part;
    }
    return token;
}

int restoreCommand(CommandLine::Context& c) {
    if (!MenuBarVisibility::isSupported(c.processes, c.containerPreferences)) {
        c.out << "Nothing to restore: menu bar hiding only runs on macOS 27.\n";
        return 0;
    }
    if (!AppPresence::runningAppPid(c.processes)) {
        // Without a running app, this process puts every item back itself.
        auto menuBar = c.makeMenuBar ? c.makeMenuBar() : nullptr;
        if (!menuBar || !menuBar->visibility.canManageMenuBar())
            return fail(
                c,
                "Pierwick has no access to the menu bar settings, so it can't have hidden anything there.");
        menuBar->visibility.restoreAll();
        if (auto error = menuBar->visibility.lastError.get()) return fail(c, *error);
        c.out << "Restored: every app is back in Shown.\n";
        return 0;
    }
    // The running app restores and answers this request's token with its error (empty: done).
    const std::string token = requestToken();
    // The token is stored before the notification is posted, so the app finds it when it is woken.
    c.defaults.set(MenuBarVisibility::kRestoreRequestKey, Value(token));
    c.notifications.post(MenuBarVisibility::kRestoreNotification);
    const double deadline = c.now() + 5.0;
    do {
        // The store may reread its file only on a synchronize; without this call the loop could
        // keep seeing the old result. The body runs before the deadline is tested, so there is at
        // least one look.
        c.defaults.synchronize();
        auto result =
            c.defaults.dictionaryForKey(MenuBarVisibility::kRestoreResultKey).value_or(platform::ValueDict{});
        if (auto answered = result.find("token");
            answered != result.end() && answered->second == Value(token)) {
            auto error = result.find("error");
            const std::string* text = error != result.end() ? error->second.asString() : nullptr;
            if (text && !text->empty()) return fail(c, *text);
            c.out << "Restored: every app is back in Shown.\n";
            return 0;
        }
        c.sleep(0.1);
    } while (c.now() < deadline);
    return fail(c, "Pierwick didn't respond. Quit it and run pierwick restore again.");
}

} // namespace

const char* CommandLine::usageText() {
    return "pierwick: configure Pierwick from the command line.\n"
           "\n"
           "  pierwick status                     Running, version, permissions, active features\n"
           "  pierwick settings [group]           Every setting with its value\n"
           "  pierwick get <key>                  One setting's value\n"
           "  pierwick set <key> <value> \u2026        Change settings (applies at once)\n"
           "  pierwick restore                    Put every hidden menu bar item back\n";
}

// The name test is case-sensitive: "pierwick foo" is a command line and prints the usage,
// "Pierwick status" is one because of its second word, and "Pierwick foo" starts the application.
bool CommandLine::isCommandLineInvocation(const std::vector<std::string>& args) {
    if (!args.empty() && lastPathComponent(args[0]) == "pierwick") return true;
    return args.size() > 1 && commandWords().count(args[1]) > 0;
}

Value CommandLine::statusReport(Context& c) {
    platform::ValueDict report;
    if (auto snapshot = c.defaults.dictionaryForKey("status.snapshot")) report = *snapshot;
    // Set after the snapshot is copied in, so these fresh values replace any the snapshot holds
    // under the same names.
    report["version"] = Value(c.bundle.infoString("CFBundleShortVersionString").value_or("?"));
    report["running"] = Value(AppPresence::runningAppPid(c.processes).has_value());
    return Value(std::move(report));
}

int CommandLine::run(const std::vector<std::string>& args, Context& c) {
    int status = runCommand(args, c);
    // Output that never arrived (a full disk, a closed standard output) is a failure, not a success.
    errno = 0;
    if (!c.out.flush()) {
        // Copied at once, since building and printing the message can change errno. Zero means no
        // reason is known, and the message then ends without one.
        const int error = errno;
        return fail(c, std::string("couldn't write the output") +
                           (error ? std::string(": ") + std::strerror(error) : ""));
    }
    return status;
}

int CommandLine::runCommand(const std::vector<std::string>& args, Context& c) {
    const std::string command = args.size() > 1 ? args[1] : "";
    // With fewer than two arguments, begin() + 2 would lie past the end, so both iterators become
    // end() and the list is empty.
    const std::vector<std::string> operands(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());
    if (command == "status") {
        c.out << ValueText::jsonText(statusReport(c)) << "\n";
        return 0;
    }
    if (command == "settings") return settingsCommand(c, operands);
    if (command == "get") return getCommand(c, operands);
    if (command == "set") return setCommand(c, operands);
    if (command == "restore") return restoreCommand(c);
    c.out << usageText();
    return 0;
}

} // namespace pierwick
