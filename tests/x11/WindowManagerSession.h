#pragma once
// How a test desktop starts each window manager: its command, the test configuration files put in
// the desktop's own folders (tests/x11/wm, each saying which default it turns off and why), the
// environment it needs, and what says it is ready.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pierwick::test {

enum class WindowManager { openbox, fluxbox, icewm, xfwm4, xfwm4Compositor, metacity };

struct WindowManagerSession {
    struct File {
        std::string source;      // under tests/x11/wm
        std::string destination; // under the desktop's folder
    };

    std::string name;
    std::vector<std::string> argv; // "{folder}" stands for the desktop's folder
    std::vector<File> files;
    std::vector<std::pair<std::string, std::string>> environment;
    bool sessionBus = false; // runs with a session bus of its own (xfwm4 reads its settings over it)
    bool panel = false;      // ready once its panel has taken its part of the work area
    bool compositor = false; // ready once it owns the compositing manager selection

    static WindowManagerSession of(WindowManager manager);
    // The manager named as in `name` ("xfwm4-compositor" …), or nothing.
    static std::optional<WindowManager> named(const std::string& name);
    static const std::vector<WindowManager>& all();
};

} // namespace pierwick::test
