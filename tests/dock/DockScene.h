#pragma once
// A simulated desktop with the Dock running: a bottom Dock on the 1440 × 900 screen whose icons are
// 60 points wide at y 830 (top-left), with the Accessibility permission granted.

#include "support/SimPlatform.h"

#include "Pierwick/dock/DockObserver.h"

#include <string>

namespace pierwick::test {

struct DockScene {
    SimPlatform p;
    sim::SimDockApp& dock = p.desktop.dock;
    int dockPid = 0;

    DockScene() {
        p.desktop.permissions.accessibility = true;
        dock.preferences = &p.defaults;
        dockPid = p.workspace.launch(sim::SimDockApp::application());
        dock.start(dockPid);
        p.loop.advance(0);
    }

    static platform::TopLeftRect iconFrame(std::size_t slot) { return {400.0 + 64.0 * slot, 830, 60, 60}; }

    // An application installed at /Applications/<name>.app with an icon in the next slot.
    std::size_t addApp(const std::string& name, const std::string& bundleIdentifier) {
        const std::string path = "/Applications/" + name + ".app";
        sim::SimApp app;
        app.name = name;
        app.bundleIdentifier = bundleIdentifier;
        app.bundlePath = path;
        app.executablePath = path + "/Contents/MacOS/" + name;
        p.workspace.installed[path] = app;
        return dock.addItem(sim::SimDockApp::applicationItem(name, path, iconFrame(dock.items().size())));
    }
    // Starts the installed application of a Dock item; returns its pid.
    int launch(const std::string& name) {
        int pid = p.workspace.launch(p.workspace.installed.at("/Applications/" + name + ".app"));
        p.loop.advance(0);
        return pid;
    }
    // The pointer comes to rest on an item's icon (or off the Dock).
    void hover(std::optional<std::size_t> index) {
        platform::InputEvent move;
        move.type = platform::InputEvent::mouseMoved;
        if (index) {
            auto f = dock.items()[*index].frame;
            move.location = {f.x + f.width / 2, f.y + f.height / 2};
        } else {
            move.location = {700, 400};
        }
        p.events.inject(move);
        p.loop.advance(0);
    }
    void relaunchDock() {
        p.workspace.quit(dockPid);
        dockPid = p.workspace.launch(sim::SimDockApp::application());
        dock.start(dockPid);
        p.loop.advance(0);
    }
};

} // namespace pierwick::test
