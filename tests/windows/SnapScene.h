/*
 * Base fixture that puts a test in front of a working desktop with a window to act on. The
 * constructor grants the permission, then adds the application, then the window, which needs the
 * application's pid. Tests inject input with mouse() and read the outcome with frame().
 */
#pragma once
// A simulated desktop for window management: one 1440 × 900 screen (25-point menu bar), one
// application ("Editor", frontmost) with one standard window, Accessibility granted, fresh services.

#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace pierwick::test {

struct SnapScene : SimPlatform, ::testing::Test {
    // Built from the platform in the base class, and declared before prefs, which refers into it.
    test::TestServices services{platform};
    Preferences& prefs = services.preferences();
    int pid = 0;
    std::uint32_t window = 0;

    SnapScene() {
        desktop.permissions.accessibility = true;
        sim::SimApp app;
        app.name = "Editor";
        app.bundleIdentifier = "com.example.Editor";
        app.active = true;
        pid = desktop.addApp(app);
        window = addWindow({200, 200, 600, 400});
    }
    // Adds a window to the scene's one application and returns the number that frame() and
    // element() take.
    std::uint32_t addWindow(platform::TopLeftRect frame,
                            platform::AXSubrole subrole = platform::AXSubrole::standardWindow) {
        sim::SimWindow w;
        w.pid = pid;
        w.title = "Document";
        w.frame = frame;
        w.subrole = subrole;
        return desktop.windowServer.addWindow(w);
    }
    // The number must belong to an existing window, as the lookup's result is dereferenced
    // unchecked.
    platform::TopLeftRect frame(std::uint32_t number) { return desktop.windowServer.window(number)->frame; }
    platform::Element element(std::uint32_t number) { return desktop.accessibility.windowElement(number); }
    platform::MainLoopSerialQueue& writeQueue() {
        return *serialQueues.made.at("com.quillmoor.pierwick.window-animation");
    }
    // Mouse input in top-left coordinates.
    bool mouse(platform::InputEvent::Type type, double x, double y,
               platform::EventFlags flags = platform::EventFlags::none) {
        platform::InputEvent e;
        e.type = type;
        e.location = {x, y};
        e.modifierFlags = flags;
        // Right-button events carry button 1, and every other type carries 0.
        e.buttonNumber =
            (type == platform::InputEvent::rightMouseDown || type == platform::InputEvent::rightMouseUp ||
             type == platform::InputEvent::rightMouseDragged)
                ? 1
                : 0;
        // True when the event passed through, false when a tap swallowed it.
        return events.inject(e);
    }
};

} // namespace pierwick::test
