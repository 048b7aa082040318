#pragma once
// A test on a desktop of its own with the X11 backends connected to it on a virtual main loop.
// Skipped only where Xvfb cannot start. A program whose tests share one desktop (its GUI toolkit
// connects to one display, once) gives it through sharedDesktop().

#include "XDesktop.h"

#include "support/WaitUntil.h"

#include "Platform/Sim/RecordingLog.h"
#include "Platform/Sim/VirtualMainLoop.h"
#include "Platform/X11/X11Desktop.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace pierwick::test {

class X11Test : public ::testing::Test {
  protected:
    virtual XDesktop::Options options() { return {}; }
    virtual XDesktop* sharedDesktop() { return nullptr; }
    virtual sim::VirtualMainLoop& mainLoop() { return loop; }

    // Starts this test's desktop, or takes the shared one; skips when Xvfb cannot start.
    void openDesktop() {
        desktop = sharedDesktop();
        if (!desktop) {
            ownDesktop_ = std::make_unique<XDesktop>(options());
            desktop = ownDesktop_.get();
        }
        if (desktop->noServer()) GTEST_SKIP() << desktop->failure();
        ASSERT_EQ(desktop->failure(), "");
    }
    // What the desktop needs before the backends connect (a window manager of the test's own).
    virtual void beforeConnect() {}
    void SetUp() override {
        openDesktop();
        if (IsSkipped() || HasFatalFailure()) return;
        beforeConnect();
        if (HasFatalFailure()) return;
        log.traced.insert(x11::X11Connection::kLogCategory); // what a placement did, shown when a test fails
        x = x11::X11Desktop::connect(desktop->display(), mainLoop(), log);
        ASSERT_TRUE(x) << "the backends did not connect to " << desktop->display();
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& e : log.entries)
                std::cerr << e.category << ": " << e.message << "\n";
        x.reset();
    }

    // Runs what the main loop has in hand (the backends' events included).
    virtual void pump() { mainLoop().advance(0); }
    // Waits for what the server or a client does, running the main loop between looks.
    ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& done,
                                         double seconds = 5) {
        return test::waitUntil(what, done, seconds, [this] { pump(); });
    }
    platform::Element windowElement(xcb_window_t window) {
        auto& ax = x->accessibility();
        for (int pid : {desktop->xterms[0].pid, desktop->xterms[1].pid, desktop->xlogo.pid}) {
            auto windows = ax.copyAttributeValue(ax.createApplication(pid), platform::AXAttribute::windows);
            if (!windows.value || !windows.value->asArray()) continue;
            for (auto& w : *windows.value->asArray()) {
                std::uint32_t number = 0;
                if (ax.windowNumber(*w.asElement(), number) == platform::AXError::success && number == window)
                    return *w.asElement();
            }
        }
        return {};
    }

    XDesktop* desktop = nullptr;
    sim::VirtualMainLoop loop;
    sim::RecordingLog log;
    std::unique_ptr<x11::X11Desktop> x;

  private:
    std::unique_ptr<XDesktop> ownDesktop_;
};

} // namespace pierwick::test
