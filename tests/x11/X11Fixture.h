#pragma once
// A test on a desktop of its own with the X11 backends connected to it on a virtual main loop.
// Skipped only where Xvfb cannot start.

#include "XDesktop.h"

#include "Platform/Sim/RecordingLog.h"
#include "Platform/Sim/VirtualMainLoop.h"
#include "Platform/X11/X11Desktop.h"

#include <gtest/gtest.h>

#include <memory>

namespace pierwick::test {

class X11Test : public ::testing::Test {
protected:
    virtual XDesktop::Options options() { return {}; }

    void SetUp() override {
        desktop = std::make_unique<XDesktop>(options());
        if (desktop->noServer()) GTEST_SKIP() << desktop->failure();
        ASSERT_EQ(desktop->failure(), "");
        x = x11::X11Desktop::connect(desktop->display(), loop, log);
        ASSERT_TRUE(x) << "the backends did not connect to " << desktop->display();
    }
    void TearDown() override { x.reset(); }

    // Runs what the main loop has in hand (the backends' events included).
    void pump() { loop.advance(0); }
    bool waitFor(const std::function<bool()>& done, double seconds = 5) {
        return XDesktop::waitFor(done, seconds, [this] { pump(); });
    }
    platform::Element windowElement(xcb_window_t window) {
        auto& ax = x->accessibility();
        for (int pid : {desktop->xterms[0].pid, desktop->xterms[1].pid, desktop->xlogo.pid}) {
            auto windows = ax.copyAttributeValue(ax.createApplication(pid), "AXWindows");
            if (!windows.value || !windows.value->asArray()) continue;
            for (auto& w : *windows.value->asArray()) {
                std::uint32_t number = 0;
                if (ax.windowNumber(*w.asElement(), number) == platform::AXError::success && number == window)
                    return *w.asElement();
            }
        }
        return {};
    }

    std::unique_ptr<XDesktop> desktop;
    sim::VirtualMainLoop loop;
    sim::RecordingLog log;
    std::unique_ptr<x11::X11Desktop> x;
};

} // namespace pierwick::test
