/*
 * Shares one window-list request among the callers that arrive while it runs. Its answer is taken
 * to the main loop, where the list and its time are stored and the in-flight slot is cleared
 * before the waiting callbacks run, so these read an up-to-date cache.
 */
#include "Pierwick/access/ShareableContentCache.h"

#include "Pierwick/access/ScreenRecordingPermission.h"

namespace pierwick {

void ShareableContentCache::Fetch::whenFinished(std::function<void()> then) {
    if (finished_)
        then();
    else
        waiting_.push_back(std::move(then));
}

void ShareableContentCache::Fetch::finish() {
    finished_ = true;
    // Moved out first, so callbacks cannot alter the list being walked; finished_ is already true,
    // so a whenFinished() made by one of them runs at once.
    auto waiting = std::move(waiting_);
    for (auto& then : waiting)
        then();
}

std::shared_ptr<ShareableContentCache::Fetch> ShareableContentCache::load() {
    if (!c_.capture.preflightAccess() && !c_.defaults.boolForKey(ScreenRecordingPermission::kHasRequestedKey))
        return nullptr;
    if (inFlight_) return inFlight_;
    auto fetch = std::make_shared<Fetch>();
    inFlight_ = fetch;
    auto alive = life_.weak();
    c_.capture.getShareableContent(
        true, false, [this, alive, fetch, poster = c_.loop.poster()](auto content, std::string) {
            // The answer may come on any thread: take it to the main loop before touching the cache.
            poster.post([this, alive, fetch, content] {
                if (!alive.expired()) {
                    if (content) {
                        content_ = content;
                        fetchedAt_ = c_.loop.nowMonotonic();
                    }
                    if (inFlight_ == fetch) inFlight_.reset();
                }
                // Runs even when the cache is gone or the fetch failed, so no waiter is left
                // hanging.
                fetch->finish();
            });
        });
    return fetch;
}

} // namespace pierwick
