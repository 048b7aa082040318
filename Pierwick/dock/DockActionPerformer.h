#pragma once
// The two steps of Dock actions that go past the Accessibility interface: the Command-N keystroke
// posted to an application, and the App Exposé request to the Dock.

#include "Platform/DockControl.h"
#include "Platform/Events.h"

#include <cstdint>

namespace pierwick {

class DockActionPerformer {
  public:
    static constexpr platform::KeyCode kKeyN{45};
    static constexpr const char* kAppExposeNotification = "com.apple.expose.front.awake";

    DockActionPerformer(platform::Events& events, platform::DockControl& dock)
        : events_(events), dock_(dock) {}

    // Command-N to the process.
    void newWindow(int pid) { postKey(kKeyN, platform::EventFlags::command, pid); }
    // App Exposé for the front application.
    void appExpose() { dock_.sendNotification(kAppExposeNotification); }
    // A key-down and then a key-up of `key` with `flags`, posted to the process.
    void postKey(platform::KeyCode key, platform::EventFlags flags, int pid) {
        events_.postKeyboardEvent(pid, key, true, flags);
        events_.postKeyboardEvent(pid, key, false, flags);
    }

  private:
    platform::Events& events_;
    platform::DockControl& dock_;
};

} // namespace pierwick
