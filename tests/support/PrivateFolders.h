#pragma once
// Points a run of the built app (and the command line beside it) at private folders under `dir`:
// settings, runtime (owner only), home, state, cache and data, no journal, Qt's offscreen platform
// and the simulated desktop. Tests and benchmarks that start real processes share it.

#include <cstdlib>
#include <filesystem>

namespace pierwick::test {

inline void usePrivateFolders(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("PIERWICK_DEFAULTS_DIR", (dir / "prefs").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("PIERWICK_JOURNAL_SOCKET", (dir / "no-journal").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("PIERWICK_DESKTOP", "simulated", 1);
}

} // namespace pierwick::test
