#pragma once
// The real desktop on X11, for a composition root: one connection of its own to the X server and
// the window features' ports over it. connect() gives none (after one log line) when there is no
// display, the server does not answer, or no EWMH window manager runs; the caller then keeps the
// window features on the simulated desktop. Everything runs on the given main loop.

#include "X11Accessibility.h"
#include "X11AccessibilityTrust.h"
#include "X11Clients.h"
#include "X11Connection.h"
#include "X11Events.h"
#include "X11HeldKeys.h"
#include "X11HotKeys.h"
#include "X11KeyboardLayout.h"
#include "X11Keymap.h"
#include "X11RawInput.h"
#include "X11Screens.h"
#include "X11WindowActions.h"
#include "X11WindowServer.h"
#include "X11Workspace.h"

#include "Platform/Platform.h"

#include <memory>

namespace pierwick::x11 {

class X11Desktop {
  public:
    // `displayName` empty: $DISPLAY.
    static std::unique_ptr<X11Desktop> connect(const std::string& displayName, platform::MainLoop& loop,
                                               platform::Log& log);

    platform::Screens& screens() { return screens_; }
    platform::WindowServer& windowServer() { return windowServer_; }
    platform::Accessibility& accessibility() { return accessibility_; }
    platform::Events& events() { return events_; }
    platform::HotKeys& hotKeys() { return hotKeys_; }
    platform::KeyboardLayout& keyboardLayout() { return keyboardLayout_; }
    platform::AccessibilityTrust& accessibilityTrust() { return trust_; }
    platform::Workspace& workspace() { return workspace_; }

    // `base` with this desktop's window ports (Screens, WindowServer, Accessibility, Events, HotKeys,
    // KeyboardLayout, AccessibilityTrust) and `applications` as its Workspace: this desktop's own
    // workspace for the window features, the host's for the app itself.
    platform::Platform over(const platform::Platform& base, platform::Workspace& applications);

    // False once the connection is lost (logged once); the ports then fail quietly.
    bool isConnected() { return !connection_->isLost(); }
    // Runs once on the main loop when the connection is lost.
    void onLost(std::function<void()> handler) { connection_->onLost(std::move(handler)); }
    // Whether the display still takes a new connection: after a lost connection, false means its
    // server has gone rather than that it closed this connection alone.
    bool displayAnswers() const;

  private:
    X11Desktop(std::unique_ptr<X11Connection> connection, std::string displayName);

    std::string displayName_;
    std::unique_ptr<X11Connection> connection_;
    X11Keymap keymap_;
    X11Screens screens_;
    X11Clients clients_;
    X11WindowActions actions_;
    X11Accessibility accessibility_;
    X11WindowServer windowServer_;
    X11RawInput rawInput_;
    X11HeldKeys heldKeys_;
    X11HotKeys hotKeys_;
    X11KeyboardLayout keyboardLayout_;
    X11Events events_;
    X11Workspace workspace_;
    X11AccessibilityTrust trust_;
};

} // namespace pierwick::x11
