#pragma once
// The built app started for real on a desktop of the test's own (Xvfb with openbox, Qt on xcb, no
// tray), in private folders: starting it (or a command in the same setting), what it stored, and the
// windows it lists with the window manager.

#include "../x11/XDesktop.h"

#include "Platform/PropertyList.h"
#include "support/BuiltBundle.h"
#include "support/PrivateFolders.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pierwick::test {

struct AppOnDesktop : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<XDesktop> desktop;
    std::vector<pid_t> apps;

    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
        desktop = std::make_unique<XDesktop>(XDesktop::Options{1280, 800, {}, false, true});
        if (desktop->noServer()) GTEST_SKIP() << desktop->failure();
        ASSERT_EQ(desktop->failure(), "");
        char folder[] = "/tmp/pierwick-desktop-app-XXXXXX";
        dir = ::mkdtemp(folder);
    }
    void TearDown() override {
        for (pid_t pid : apps) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        desktop.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Starts the app from the built bundle on the test's display, in private folders; or, given a
    // command, runs that in the same setting.
    pid_t start(const std::string& logName, std::vector<std::string> command = {kExecutable.string()}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            usePrivateFolders(dir);
            ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            // The real desktop: the test's own display.
            ::setenv("DISPLAY", desktop->display().c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::unsetenv("PIERWICK_DESKTOP");
            int log = ::open((dir / logName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, 1);
            ::dup2(log, 2);
            std::vector<char*> argv;
            for (auto& word : command)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        apps.push_back(pid);
        return pid;
    }
    std::filesystem::path settingsFile() const { return dir / "prefs/com.quillmoor.pierwick.plist"; }
    std::optional<platform::ValueDict> stored() const {
        if (!std::filesystem::is_regular_file(settingsFile())) return std::nullopt;
        auto root = platform::PropertyList::decode(slurp(settingsFile()));
        if (!root || !root->isDictionary()) return std::nullopt;
        return *root->asDictionary();
    }
    bool storedTrue(const std::string& key) const {
        auto s = stored();
        return s && s->count(key) && s->at(key).asBool().value_or(false);
    }

    // The process's windows that the window manager lists, by title.
    std::vector<std::pair<xcb_window_t, std::string>> windowsOf(pid_t pid) {
        std::vector<std::pair<xcb_window_t, std::string>> found;
        xcb_connection_t* c = desktop->c();
        for (xcb_window_t w : desktop->clientList(false)) {
            auto cookie =
                xcb_get_property(c, 0, w, desktop->atom(x11::Atom::NetWmPid), XCB_ATOM_CARDINAL, 0, 1);
            xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
            const bool ours =
                r && xcb_get_property_value_length(r) == 4 &&
                *static_cast<std::uint32_t*>(xcb_get_property_value(r)) == static_cast<std::uint32_t>(pid);
            std::free(r);
            if (ours) found.emplace_back(w, desktop->title(w));
        }
        return found;
    }
    bool viewable(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(
            desktop->c(), xcb_get_window_attributes(desktop->c(), w), nullptr);
        const bool mapped = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return mapped;
    }
    bool shows(pid_t pid, const std::string& title) {
        for (auto& [w, t] : windowsOf(pid))
            if (t == title && viewable(w)) return true;
        return false;
    }
};

} // namespace pierwick::test
