#pragma once
// What the benchmarks of the app on an X display share: a desktop of the bench's own (Xvfb and
// openbox, as the X11 tests use) with the app running on it, the window features on the X11
// backends; CPU from the scheduler's account of the app and of the X server (the reference), and
// instructions counted by callgrind in a second copy of the app started under it.

#include "BenchProcess.h"
#include "x11/XDesktop.h"

namespace pierwick::bench {

// The app under callgrind: counts reset and read between the phases of a bench.
class CountedApp {
  public:
    CountedApp(const std::string& executable, const PrivateHome& home)
        : out_(home.dir / "callgrind"),
          app_(executable, home, true,
               {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + (out_ / "app").string()}) {
    }
    bool running() const { return app_.running(); }
    pid_t pid() const { return app_.pid; }
    void zero() { control("-z"); }
    // The instructions run since the last zero (-1 when the count could not be read).
    long long instructions() {
        control("-d");
        fs::path newest;
        for (auto& f : fs::directory_iterator(out_))
            if (newest.empty() || fs::last_write_time(f) > fs::last_write_time(newest)) newest = f.path();
        // PIERWICK_BENCH_PROFILES names a folder that keeps each dump, for callgrind_annotate.
        if (const char* keep = std::getenv("PIERWICK_BENCH_PROFILES"))
            fs::copy_file(newest, fs::path(keep) / ("app-" + std::to_string(++dumps_)),
                          fs::copy_options::overwrite_existing);
        std::ifstream in(newest);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
                return std::atoll(line.c_str() + line.find(':') + 1);
        return -1;
    }

  private:
    void control(const char* what) { runMs({"/usr/bin/callgrind_control", what, std::to_string(app_.pid)}); }
    fs::path out_;
    int dumps_ = 0;
    bool made_ = fs::create_directories(out_);
    RunningApp app_;
};

// The desktop with the X11 environment set for the programs this process starts; null (and said
// why) when it cannot run.
struct X11AppDesktop {
    test::XDesktop desktop{test::XDesktop::Options{1600, 900, {}, false, true}};
    std::optional<EnvironmentScope> environment;
    bool ready() {
        if (!desktop.failure().empty()) {
            std::printf("no X desktop: %s\n", desktop.failure().c_str());
            return false;
        }
        environment.emplace(std::map<std::string, std::optional<std::string>>{
            {"DISPLAY", desktop.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"PIERWICK_DESKTOP", std::nullopt}});
        return true;
    }
};

} // namespace pierwick::bench
