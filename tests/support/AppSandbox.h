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
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    // Runs the command line with `args` (words apart at spaces) straight from this process, no shell
    // in between (under load every process started costs a wait for the processor), its output to
    // `out`; its exit status.
    int runCli(const std::string& args, const fs::path& out) { return runCliInTurn({args}, out); }
    // Runs the command line once for each entry, each the moment the one before has ended, up to the
    // first that fails; the last exit status.
    int runCliInTurn(const std::vector<std::string>& each, const fs::path& out) {
        int status = 0;
        for (const auto& args : each) {
            const pid_t pid = spawnCli(args, out);
            if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
            if (WEXITSTATUS(status) != 0) break;
        }
        return WEXITSTATUS(status);
    }
    // Starts the command line with `args` (words apart at spaces), its output to `out`; its pid, or -1.
    pid_t spawnCli(const std::string& args, const fs::path& out) {
        std::vector<std::string> words{kExecutable.string()};
        for (std::size_t at = 0; at < args.size();) {
            const std::size_t end = std::min(args.find(' ', at), args.size());
            if (end > at) words.push_back(args.substr(at, end - at));
            at = end + 1;
        }
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return failed ? -1 : pid;
    }
    // Ends the app with SIGTERM; true when it ended cleanly within 10 seconds.
    bool quit() {
        ::kill(app, SIGTERM);
        int status = -1;
        const bool ended = waitUntil(
            "the app to end", [&] { return ::waitpid(app, &status, WNOHANG) == app; }, 10);
        if (ended) app = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::testing::AssertionResult started() {
        return waitUntil(
            "the app's first status report", [&] { return dragSnapping().has_value(); }, 15);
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
