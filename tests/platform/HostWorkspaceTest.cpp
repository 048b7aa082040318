// The workspace on this OS starts in the activation policy the bundle declares (Pierwick's: accessory),
// so a launch whose Dock-icon setting asks for that policy sets none.

#include "Platform/Host/HostWorkspace.h"
#include "Platform/Sim/SimBundle.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Sim/SimProcesses.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

using namespace pierwick;
using platform::ActivationPolicy;

TEST(HostWorkspace, StartsInTheActivationPolicyTheBundleDeclares) {
    struct Case {
        const char* what;
        platform::ValueDict info;
        ActivationPolicy policy;
    } cases[] = {
        {"LSUIElement true", {{"LSUIElement", true}}, ActivationPolicy::accessory},
        {"LSUIElement \"1\"", {{"LSUIElement", "1"}}, ActivationPolicy::accessory},
        {"LSUIElement false", {{"LSUIElement", false}}, ActivationPolicy::regular},
        {"LSBackgroundOnly true", {{"LSBackgroundOnly", true}, {"LSUIElement", true}}, ActivationPolicy::prohibited},
        {"neither", {}, ActivationPolicy::regular},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::VirtualMainLoop loop;
        sim::SimNotifications notifications(loop);
        sim::SimProcesses processes;
        processes.processes.push_back({processes.pid, processes.uid,
                                       "/Applications/Pierwick.app/Contents/MacOS/Pierwick", 0});
        sim::SimBundle bundle;
        bundle.info_.insert(c.info.begin(), c.info.end());
        host::HostWorkspace workspace(processes, bundle, notifications, loop);
        EXPECT_EQ(workspace.activationPolicy(), c.policy);
        auto self = workspace.application(processes.pid);
        ASSERT_TRUE(self);
        EXPECT_EQ(self->activationPolicy, c.policy);
    }
}
