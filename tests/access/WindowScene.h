#pragma once
// A simulated desktop with one application ("Editor") and three windows: a front one, a minimised
// one and one on another Space; Accessibility and Screen Recording granted.

#include "Pierwick/core/Services.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace pierwick::test {

struct WindowScene : SimPlatform, ::testing::Test {
    test::TestServices services{platform};
    int pid = 0;
    std::uint32_t front = 0, minimised = 0, elsewhere = 0;

    WindowScene() {
        desktop.permissions.accessibility = true;
        desktop.permissions.screenRecording = true;
        pid = addApp("Editor");
        minimised =
            addWindow(pid, "Minimised", {50, 60, 700, 500}, [](sim::SimWindow& w) { w.minimized = true; });
        elsewhere =
            addWindow(pid, "Elsewhere", {200, 100, 900, 600}, [](sim::SimWindow& w) { w.spaces = {2}; });
        front = addWindow(pid, "Front", {100, 80, 1000, 600});
    }

    int addApp(const std::string& name) {
        sim::SimApp app;
        app.name = name;
        app.bundleIdentifier = "com.example." + name;
        app.bundlePath = "/Applications/" + name + ".app";
        return desktop.addApp(app);
    }
    template <class F = void (*)(sim::SimWindow&)>
    std::uint32_t addWindow(
        int owner, const std::string& title, platform::TopLeftRect frame, F adjust = [](sim::SimWindow&) {}) {
        sim::SimWindow w;
        w.pid = owner;
        w.title = title;
        w.frame = frame;
        adjust(w);
        return desktop.windowServer.addWindow(w);
    }
    // This app comes to the front (it is listed among the running applications from then on).
    void activateSelf() {
        if (!desktop.app(processes.pid)) {
            sim::SimApp self;
            self.pid = processes.pid;
            self.name = "Pierwick";
            desktop.addApp(self);
        }
        workspace.activateSelf();
    }
    platform::Element element(std::uint32_t window) { return desktop.accessibility.windowElement(window); }
};

} // namespace pierwick::test
