#pragma once
// The software-update framework as the update service sees it: it reads the feed, checks on its
// own schedule, shows its own windows, and tells its delegate what it found.

#include "Pierwick/core/Observable.h"
#include "Pierwick/updates/UpdateFeed.h"

#include <functional>
#include <memory>

namespace pierwick {

class UpdateFramework {
  public:
    // Info-list entries: the feed's address and the feed's Ed25519 public key (base64).
    static constexpr const char* kFeedUrlKey = "SUFeedURL";
    static constexpr const char* kPublicKeyKey = "SUPublicEDKey";

    // The owner's side. Every call comes on the main thread.
    class Delegate {
      public:
        virtual ~Delegate() = default;
        // A check found a newer, correctly signed update.
        virtual void updateFound(const UpdateFeed::Item& item) = 0;
        // A check finished without finding one.
        virtual void noUpdateFound() = 0;
        // For an update found on schedule: should the framework show its own window for it? Where it
        // should not, the owner announces the update itself, in its own quiet way.
        virtual bool shouldShowScheduledUpdate(const UpdateFeed::Item& item) = 0;
        // The framework's update window is about to close.
        virtual void updateSessionWillEnd() = 0;
    };

    // Makes the framework, started at once, reporting to `delegate` (which outlives it).
    using Factory = std::function<std::unique_ptr<UpdateFramework>(Delegate& delegate)>;

    virtual ~UpdateFramework() = default;

    // Calls `observer` with whether a check can start now: at once, and after every change.
    virtual Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    // Checks now, showing progress and the result in the framework's own windows.
    virtual void checkForUpdates() = 0;
};

} // namespace pierwick
