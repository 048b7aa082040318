#pragma once
// The built app as a real process in private folders (defaults, runtime, home, state, cache, data),
// on the simulated desktop unless a test says otherwise, with Qt's offscreen platform: starting it,
// the command line beside it, what it stored, and a clean quit.

#include "support/BuiltBundle.h"
#include "support/PrivateFolders.h"
#include "support/WaitUntil.h"

#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace pierwick::test {

namespace fs = std::filesystem;

struct AppSandbox : ::testing::Test {
    fs::path dir;
    pid_t app = -1;

    void SetUp() override {
        char tmpl[] = "/tmp/pierwick-app-XXXXXX";
        dir = ::mkdtemp(tmpl);
        usePrivateFolders(dir);
    }
    void TearDown() override {
        if (app > 0) {
            ::kill(app, SIGKILL);
            ::waitpid(app, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    pid_t start(const fs::path& log, const fs::path& executable = kExecutable) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    int runCli(const std::string& args, const fs::path& out) {
        std::string cmd = "'" + kExecutable.string() + "' " + args + " >'" + out.string() + "' 2>&1";
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
    // Ends the app with SIGTERM; true when it ended cleanly within 10 seconds.
    bool quit() {
        ::kill(app, SIGTERM);
        int status = -1;
        const bool ended = waitUntil("the app to end", [&] { return ::waitpid(app, &status, WNOHANG) == app; }, 10);
        if (ended) app = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::testing::AssertionResult started() {
        return waitUntil("the app's first status report", [&] { return dragSnapping().has_value(); }, 15);
    }
    std::optional<platform::ValueDict> stored() {
        // Never opened unless it is a regular file: a pipe would block the test itself.
        if (!fs::is_regular_file(dir / "prefs/com.quillmoor.pierwick.plist")) return std::nullopt;
        auto root = platform::PropertyList::decode(slurp(dir / "prefs/com.quillmoor.pierwick.plist"));
        if (!root || !root->isDictionary()) return std::nullopt;
        return *root->asDictionary();
    }
    std::optional<bool> dragSnapping() {
        auto s = stored();
        if (!s || !s->count("status.snapshot")) return std::nullopt;
        auto& snap = *s->at("status.snapshot").asDictionary();
        return *snap.at("activeFeatures").asDictionary()->at("dragSnapping").asBool();
    }
};

} // namespace pierwick::test
