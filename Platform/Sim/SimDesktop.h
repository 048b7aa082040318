#pragma once
// The simulated desktop: one consistent world of screens, running applications with their
// Accessibility trees and windows, the Dock, the menu bar, permissions, foreign preference domains,
// services and input. The sim backends of the ports work on it; tests build scenes through it.
// It runs on whatever main loop it is given, so it is deterministic under virtual time.

#include "Platform/MainLoop.h"
#include "SimAccessibility.h"
#include "SimCalendar.h"
#include "SimDockApp.h"
#include "SimHotKeys.h"
#include "SimKeyboardLayout.h"
#include "SimScreenCapture.h"
#include "SimScreens.h"
#include "SimWindowServer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::sim {

// One running application of the simulated desktop.
struct SimApp {
    int pid = 0;
    std::string bundleIdentifier;
    std::string bundlePath;     // ".../Name.app"
    std::string executablePath; // ".../Name.app/Contents/MacOS/Name"
    std::string name;
    enum class Policy { regular, accessory, prohibited } activationPolicy = Policy::regular;
    bool hidden = false;
    bool active = false;
    bool terminated = false;
    double launchTime = 0; // wall-clock seconds
    bool finishedLaunching = true;
};

class SimDesktop {
  public:
    explicit SimDesktop(platform::MainLoop& loop) : loop_(loop) { screens.useLoop(loop); }
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    platform::MainLoop& loop() { return loop_; }

    // Adds a running application; a pid of 0 takes the next free one. Returns the pid.
    int addApp(SimApp app);
    // The application with this pid, or null (also after it terminated).
    SimApp* app(int pid);
    SimApp* appWithBundleIdentifier(const std::string& bundleIdentifier);
    // Every application that is still running, in launch order.
    std::vector<SimApp*> runningApps();
    // Ends an application as if it quit.
    void terminateApp(int pid);

    // The permissions this process has been granted.
    struct Permissions {
        bool accessibility = false;
        bool screenRecording = false;
        // What the quick Screen Recording check reports, when it lags behind the real state.
        std::optional<bool> screenRecordingPreflight;
        // The system prompt's answer when the app asks for Screen Recording.
        bool screenRecordingGrantedOnRequest = false;
    } permissions;

    // Screens, windows with their Accessibility trees, captures, hot keys, keyboard and calendars;
    // each part is also the sim backend of its port.
    SimScreens screens;
    SimWindowServer windowServer{*this};
    SimAccessibility accessibility{*this};
    SimScreenCapture screenCapture{*this};
    SimHotKeys hotKeys;
    SimKeyboardLayout keyboardLayout;
    SimCalendar calendar;
    // The Dock's process, its items and its controls.
    SimDockApp dock{*this};
    // Where the pointer is, top-left coordinates (moved by injected mouse events).
    platform::TopLeftPoint pointer;

  private:
    platform::MainLoop& loop_;
    std::vector<SimApp> apps_;
    int nextPid_ = 500;
};

} // namespace pierwick::sim
