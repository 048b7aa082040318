#pragma once
// The last screen-capture window list with the time it was fetched. Only one fetch runs at a time;
// callers that load while it runs share it. A failed fetch keeps the previous list.

#include "Pierwick/core/UserDefaults.h"
#include "Platform/Lifetime.h"

#include "Platform/MainLoop.h"
#include "Platform/ScreenCapture.h"

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace pierwick {

class ShareableContentCache {
  public:
    // One running fetch; callers wait for it to finish and then read the cache.
    class Fetch {
      public:
        bool isFinished() const { return finished_; }
        // Runs `then` on the main loop once the fetch has finished (at once when it already has).
        void whenFinished(std::function<void()> then);

      private:
        friend class ShareableContentCache;
        void finish();
        bool finished_ = false;
        std::vector<std::function<void()>> waiting_;
    };

    struct Context {
        platform::ScreenCapture& capture;
        platform::MainLoop& loop;
        UserDefaults& defaults;
    };

    explicit ShareableContentCache(Context context) : c_(context) {}

    const std::shared_ptr<const platform::ShareableContent>& content() const { return content_; }
    // When `content` was fetched, in the main loop's monotonic seconds; -infinity before the first success.
    double fetchedAt() const { return fetchedAt_; }
    // Seconds since `content` was fetched (infinity before the first success).
    double age() const { return c_.loop.nowMonotonic() - fetchedAt_; }
    const std::shared_ptr<Fetch>& inFlight() const { return inFlight_; }

    // The running fetch, started when none runs; null while window pictures may not be fetched
    // (no access and never asked for).
    std::shared_ptr<Fetch> load();

  private:
    Context c_;
    std::shared_ptr<const platform::ShareableContent> content_;
    double fetchedAt_ = -std::numeric_limits<double>::infinity();
    std::shared_ptr<Fetch> inFlight_;
    platform::Lifetime life_;
};

} // namespace pierwick
