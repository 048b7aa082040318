#include "WindowManagerSession.h"

namespace pierwick::test {

WindowManagerSession WindowManagerSession::of(WindowManager manager) {
    switch (manager) {
    case WindowManager::openbox:
        return {"openbox",
                {"openbox", "--config-file", "{folder}/config/openbox/rc.xml"},
                {{"openbox-rc.xml", "config/openbox/rc.xml"}},
                {},
                false,
                false,
                false};
    case WindowManager::fluxbox:
        // Its keys, apps and menu are made from the system's defaults beside the test's init in the
        // private home (a folder it has to make itself would get the default init too).
        return {"fluxbox", {"fluxbox"}, {{"fluxbox-init", "home/.fluxbox/init"}}, {}, false, true, false};
    case WindowManager::icewm:
        // The default preferences, in a configuration folder of its own (no startup scripts).
        return {"icewm", {"icewm"}, {}, {{"ICEWM_PRIVCFG", "{folder}/config/icewm"}}, false, true, false};
    case WindowManager::xfwm4:
    case WindowManager::xfwm4Compositor: {
        const bool on = manager == WindowManager::xfwm4Compositor;
        // Its defaults: under XTEST a window held at an edge neither changes workspace (wrap_windows
        // needs the pointer pushed past the edge) nor tiles (tile_on_move). xfwm4 will not start
        // without its settings daemon, which it reaches over a session bus.
        return {on ? "xfwm4-compositor" : "xfwm4",
                {"xfwm4", on ? "--compositor=on" : "--compositor=off"},
                {},
                {},
                true,
                false,
                on};
    }
    case WindowManager::metacity:
        // GSettings from a key file in the private configuration folder, not the user's dconf.
        return {"metacity",
                {"metacity", "--replace"},
                {{"metacity-keyfile", "config/glib-2.0/settings/keyfile"}},
                {{"GSETTINGS_BACKEND", "keyfile"}},
                false,
                false,
                true};
    }
    return {};
}

const std::vector<WindowManager>& WindowManagerSession::all() {
    static const std::vector<WindowManager> managers{WindowManager::openbox,         WindowManager::fluxbox,
                                                     WindowManager::icewm,           WindowManager::xfwm4,
                                                     WindowManager::xfwm4Compositor, WindowManager::metacity};
    return managers;
}

std::optional<WindowManager> WindowManagerSession::named(const std::string& name) {
    for (WindowManager m : all())
        if (of(m).name == name) return m;
    return std::nullopt;
}

} // namespace pierwick::test
