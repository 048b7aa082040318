#pragma once
// The window features as the app assembles them, on the X11 backends of a desktop that a
// program's tests share, with Qt on the same display (Qt connects to one display once): the window
// features over X11 with its applications, the app itself with its own workspace, the Dock on the
// simulated desktop. A program's suite starts the desktop and Qt in SetUpTestSuite (startQt) and
// ends them in TearDownTestSuite (endQt).

#include "X11Fixture.h"

#include "support/AssembledApp.h"

#include <QApplication>

#include <cstdlib>
#include <functional>

namespace pierwick::test {

class X11AppTest : public X11Test {
  protected:
    static inline XDesktop* shared_ = nullptr;
    static inline QApplication* qt_ = nullptr;

    // Qt on the shared desktop's display, once the desktop runs.
    static void startQt() {
        if (!shared_->failure().empty()) return;
        ::setenv("DISPLAY", shared_->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "pierwick-x11-tests";
        static char* argv[] = {name, nullptr};
        qt_ = new QApplication(argc, argv);
    }
    static void endQt() {
        delete qt_;
        qt_ = nullptr;
        delete shared_;
        shared_ = nullptr;
    }

    XDesktop* sharedDesktop() override { return shared_; }
    sim::VirtualMainLoop& mainLoop() override { return sim.loop; }
    void pump() override {
        X11Test::pump();
        QCoreApplication::processEvents();
    }

    // Connects and starts the app's features; `beforeStart` sets what they read at the start.
    void startApp(const std::function<void()>& beforeStart = {}) {
        X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        windows.emplace(x->over(sim.platform, x->workspace()));
        own.emplace(x->over(sim.platform, sim.workspace));
        app = std::make_unique<AssembledApp>(*own, *windows, sim);
        app->provideServices();
        if (beforeStart) beforeStart();
        app->start();
        pump();
    }
    void TearDown() override {
        app.reset();
        X11Test::TearDown();
    }

    // Runs a snap's delayed move and its animation to their end on virtual time.
    void animate() {
        for (int i = 0; i < 40; ++i) {
            sim.loop.advance(1.0 / 60);
            QCoreApplication::processEvents();
        }
    }

    SimPlatform sim;
    std::optional<platform::Platform> windows, own;
    std::unique_ptr<AssembledApp> app;
};

} // namespace pierwick::test
