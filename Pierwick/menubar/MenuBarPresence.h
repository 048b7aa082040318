#pragma once
// Which running applications show at least one item in the menu bar right now. Control Center's list
// names every app that ever had an item; this asks each running app's Accessibility tree instead.
// The probes run on background queues, at most eight at once, each Accessibility call waiting at most
// a quarter of a second; the result comes back on the main loop. A scan keeps no state here: each one
// carries its own until it reports.

#include "MenuBarVisibility.h"

#include "Platform/Accessibility.h"
#include "Platform/MainLoop.h"
#include "Platform/SerialQueue.h"
#include "Platform/Workspace.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace pierwick {

class MenuBarPresence {
  public:
    static constexpr int kMaxProbes = 8;
    static constexpr float kMessagingTimeout = 0.25f;
    static constexpr const char* kMenuBarAgent = "com.apple.MenuBarAgent";
    // Probe queues are labelled "<label>.<lane>", lanes 0 to 7.
    static constexpr const char* kQueueLabel = "com.quillmoor.pierwick.menubar-presence";

    struct Context {
        platform::Accessibility& accessibility;
        platform::Workspace& workspace;
        platform::MainLoop& mainLoop;
        platform::SerialQueues& queues;
    };
    struct Candidate {
        int pid = 0;
        std::string bundleIdentifier;
        bool operator==(const Candidate&) const = default;
    };

    explicit MenuBarPresence(Context context) : c_(context) {}

    // Main thread. `done` runs on the main loop, on a later turn, with the bundle identifiers of the
    // apps that show an item of positive width; problems only leave an app out.
    void appsWithMenuBarItems(std::function<void(std::set<std::string>)> done) const;
    // The running apps worth probing, in the workspace's order (main thread).
    std::vector<Candidate> candidates() const;
    // Whether the app with this pid has a menu-bar extra of positive width (any thread).
    bool hasMenuBarExtras(int pid) const;

    // The scan in the form the visibility model starts it.
    MenuBarVisibility::PresenceScan scan() const {
        return [self = *this](auto done) { self.appsWithMenuBarItems(std::move(done)); };
    }

  private:
    Context c_;
};

} // namespace pierwick
