// How fast the command line answers: `pierwick get hoverDelay` against `git config --file F --get k`
// on a small file, each run as a fresh process many times. Prints both and the ratio.

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Median wall time of `runs` starts of the program, in milliseconds.
double medianMs(std::vector<std::string> argv, int runs) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    posix_spawn_file_actions_destroy(&actions);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::string pierwick = argc > 1 ? argv[1] : PIERWICK_EXECUTABLE;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 200;
    char tmpl[] = "/tmp/pierwick-bench-XXXXXX";
    fs::path dir = ::mkdtemp(tmpl);
    ::setenv("PIERWICK_DEFAULTS_DIR", dir.c_str(), 1);
    std::ofstream(dir / "config") << "[core]\n\tk = 0.5\n";

    // A settings file like a user's: every setting written once.
    std::string set = pierwick + " set hoverDelay 0.5 thumbnailWidth 220 previewsEnabled true dragModifiers control,option"
                                 " middleClickAction newWindow >/dev/null";
    if (std::system(set.c_str()) != 0) {
        std::fprintf(stderr, "could not prepare the settings file\n");
        return 1;
    }

    double ours = medianMs({pierwick, "get", "hoverDelay"}, runs);
    double git = medianMs({"/usr/bin/git", "config", "--file", (dir / "config").string(), "--get", "core.k"}, runs);
    fs::remove_all(dir);
    if (ours < 0 || git < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("pierwick get hoverDelay      %.3f ms (median of %d)\n", ours, runs);
    std::printf("git config --file F --get k  %.3f ms (median of %d)\n", git, runs);
    std::printf("ratio                        %.2f\n", ours / git);
    return 0;
}
