/*
 * Finds the running apps that have a visible menu bar extra by asking their Accessibility trees in
 * parallel. A scan takes its candidates on the main loop and gives each lane one probe; an answer
 * comes back through the loop, where finished() records it and gives that lane the next candidate.
 * The counters and the found set are touched on the main loop alone, so they need no lock.
 */
#include "MenuBarPresence.h"

#include "Pierwick/access/AXUIElement.h"

#include <memory>
#include <optional>

namespace pierwick {

namespace {

// One scan in flight: the candidates, the next one to probe, the lanes that run probes, and what was
// found. It lives on the main loop; probes hold it weakly and hand their answer back through the loop,
// so it (with its queues) goes away on the main thread once the last answer is in.
struct Scan : std::enable_shared_from_this<Scan> {
    MenuBarPresence presence;
    platform::MainLoop& loop;
    std::vector<MenuBarPresence::Candidate> candidates;
    std::function<void(std::set<std::string>)> done;
    // Held by pointer, so the references that start() passes around stay valid as long as the scan
    // does.
    std::vector<std::unique_ptr<platform::SerialQueue>> lanes;
    std::set<std::string> found;
    size_t next = 0;
    int running = 0;
    // A deliberate cycle: it keeps the scan alive between turns, and finished() breaks it after
    // reporting.
    std::shared_ptr<Scan> keepAlive;

    Scan(MenuBarPresence p, platform::MainLoop& l, std::vector<MenuBarPresence::Candidate> c,
         std::function<void(std::set<std::string>)> d)
        : presence(p), loop(l), candidates(std::move(c)), done(std::move(d)) {}

    void start(platform::SerialQueue& lane) {
        const auto candidate = candidates[next++];
        ++running;
        std::weak_ptr<Scan> weak = shared_from_this();
        lane.async([presence = presence, poster = loop.poster(), weak, candidate, &lane] {
            const bool has = presence.hasMenuBarExtras(candidate.pid);
            poster.post([weak, has, candidate, &lane] {
                if (auto scan = weak.lock())
                    scan->finished(lane, has ? std::optional(candidate.bundleIdentifier) : std::nullopt);
            });
        });
    }

    void finished(platform::SerialQueue& lane, std::optional<std::string> bundleIdentifier) {
        --running;
        if (bundleIdentifier) found.insert(std::move(*bundleIdentifier));
        if (next < candidates.size()) {
            // A slow app holds up its own lane while the others move on. With ten candidates and
            // eight lanes, the first two answers start the last two probes.
            start(lane);
            return;
        }
        // Other lanes are still probing; the last answer to arrive reports the result.
        if (running > 0) return;
        done(std::move(found));
        loop.post([last = std::move(keepAlive)] {}); // released after this turn, outside the lanes' work
    }
};

} // namespace

std::vector<MenuBarPresence::Candidate> MenuBarPresence::candidates() const {
    std::vector<Candidate> out;
    for (const auto& app : c_.workspace.runningApplications()) {
        if (app.activationPolicy == platform::ActivationPolicy::prohibited) continue;
        if (app.bundleIdentifier.empty() || app.bundleIdentifier == kMenuBarAgent) continue;
        out.push_back({app.pid, app.bundleIdentifier});
    }
    return out;
}

bool MenuBarPresence::hasMenuBarExtras(int pid) const {
    auto& ax = c_.accessibility;
    platform::Element application = ax.createApplication(pid);
    if (!application) return false;
    // Set before the first attribute is requested, so an app that doesn't respond can't block the
    // lane for long.
    ax.setMessagingTimeout(application, kMessagingTimeout);
    auto bar = AXUIElement(ax, application).element(platform::AXAttribute::extrasMenuBar);
    if (!bar) return false;
    for (const auto& item : bar->elements(platform::AXAttribute::children)) {
        auto position = item.position();
        if (!position) continue;
        auto size = item.size();
        if (size && size->width > 0) return true;
    }
    return false;
}

void MenuBarPresence::appsWithMenuBarItems(std::function<void(std::set<std::string>)> done) const {
    auto list = candidates();
    if (list.empty()) {
        // Posted rather than called, so that done runs on a later turn in this case too.
        c_.mainLoop.post([done = std::move(done)] { done({}); });
        return;
    }
    auto scan = std::make_shared<Scan>(*this, c_.mainLoop, std::move(list), std::move(done));
    scan->keepAlive = scan;
    // There are never more lanes than candidates, so each start below finds one waiting.
    const size_t lanes = std::min(scan->candidates.size(), static_cast<size_t>(kMaxProbes));
    for (size_t i = 0; i < lanes; ++i)
        scan->lanes.push_back(c_.queues.make(std::string(kQueueLabel) + "." + std::to_string(i)));
    for (auto& lane : scan->lanes)
        scan->start(*lane);
}

} // namespace pierwick
