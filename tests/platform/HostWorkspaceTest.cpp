// The workspace on this OS starts in the activation policy the bundle declares (Pierwick's: accessory),
// so a launch whose Dock-icon setting asks for that policy sets none; its list under one bundle
// identifier, read from the marker's holder alone, is the full list's.

#include "Platform/Host/HostWorkspace.h"
#include "Platform/PropertyList.h"
#include "Platform/Sim/SimBundle.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Sim/SimProcesses.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        {"LSBackgroundOnly true",
         {{"LSBackgroundOnly", true}, {"LSUIElement", true}},
         ActivationPolicy::prohibited},
        {"neither", {}, ActivationPolicy::regular},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::VirtualMainLoop loop;
        sim::SimNotifications notifications(loop);
        sim::SimProcesses processes;
        processes.processes.push_back(
            {processes.pid, processes.uid, "/Applications/Pierwick.app/Contents/MacOS/Pierwick", 0});
        sim::SimBundle bundle;
        bundle.info_.insert(c.info.begin(), c.info.end());
        host::HostWorkspace workspace(processes, bundle, notifications, loop);
        EXPECT_EQ(workspace.activationPolicy(), c.policy);
        auto self = workspace.application(processes.pid);
        ASSERT_TRUE(self);
        EXPECT_EQ(self->activationPolicy, c.policy);
    }
}

// Another copy is found by the marker it holds, without reading every process, and the answer is the
// one the full list gives: the holder and this process, never a copy that did not check in, another
// user's process or another bundle's.
TEST(HostWorkspace, ItsListUnderABundleIdentifierIsTheFullListsWithThatIdentifier) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/pierwick-workspace-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    auto bundle = [&](const std::string& name, const std::string& identifier) {
        const fs::path path = dir / (name + ".app");
        fs::create_directories(path / "Contents/MacOS");
        platform::ValueDict info{{"CFBundleIdentifier", identifier}};
        std::ofstream(path / "Contents/Info.plist")
            << platform::PropertyList::encodeXml(platform::Value(info));
        return (path / "Contents/MacOS" / name).string();
    };
    const std::string pierwick = bundle("Pierwick", "com.quillmoor.pierwick");
    const std::string other = bundle("Other", "com.example.other");
    sim::VirtualMainLoop loop;
    sim::SimNotifications notifications(loop);
    sim::SimProcesses processes;
    // In launch order, as the system lists them.
    processes.processes = {{200, processes.uid, pierwick, 1},     // checked in: holds the marker
                           {300, processes.uid, pierwick, 2},     // started, not checked in
                           {400, processes.uid + 1, pierwick, 3}, // another user's
                           {500, processes.uid, other, 4},        // another bundle's, checked in
                           {processes.pid, processes.uid, pierwick, 5},
                           {600, processes.uid, "/usr/bin/env", 6}};
    processes.markers = {{"com.quillmoor.pierwick.app", 200}, {"com.example.other.app", 500}};
    sim::SimBundle ownBundle;
    host::HostWorkspace workspace(processes, ownBundle, notifications, loop);
    auto pids = [](const std::vector<platform::RunningApplication>& apps) {
        std::vector<int> out;
        for (auto& app : apps)
            out.push_back(app.pid);
        return out;
    };

    const std::pair<std::string, std::vector<int>> cases[] = {
        {"com.quillmoor.pierwick", {200, processes.pid}},
        {"com.example.other", {500}},
        {"com.example.none", {}},
        {"", {}},
    };
    for (auto& [identifier, expected] : cases) {
        SCOPED_TRACE(identifier);
        auto full = workspace.runningApplications();
        std::erase_if(full, [&](auto& app) { return app.bundleIdentifier != identifier; });
        EXPECT_EQ(pids(workspace.runningApplications(identifier)), expected);
        EXPECT_EQ(pids(full), expected);
    }

    // The other copy quits: its marker goes with it.
    processes.markers.erase("com.quillmoor.pierwick.app");
    EXPECT_EQ(pids(workspace.runningApplications("com.quillmoor.pierwick")), std::vector<int>{processes.pid});
    fs::remove_all(dir);
}
